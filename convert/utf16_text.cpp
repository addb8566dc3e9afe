#include "utf16_text.h"

#include <algorithm>
#include <string>

#include "safe_file.h"
#include "text_encoding.h"
#include "utf8.h"
#include "windows1251.h"

namespace {

constexpr size_t kPieceBytes = size_t{1} << 20;

// Calls take(c) for each character of the UTF-16 file, its byte order mark left out; an
// unpaired surrogate or an odd last byte gives U+FFFD.
template <class Take>
void forEachCharacter(const InFile& source, Take&& take) {
  std::string piece(kPieceBytes, '\0');
  char head[2];
  const Utf16Order order = utf16Order(std::string_view(head, source.readAt(0, head, 2)));
  const bool little = order == Utf16Order::kLittleEndian;
  char32_t high = 0;  // a high surrogate waiting for its pair
  bool first = true;
  // As far as the size checked at the start: a file that grows meanwhile is read as it was.
  const auto end = static_cast<off_t>(source.size());
  off_t at = 0;
  for (size_t got;
       at < end &&
       (got = source.readAt(at, piece.data(), std::min<size_t>(piece.size(), end - at))) > 0;) {
    // A piece ends on a whole unit, the last odd byte of the file aside.
    if (got % 2 == 1 && got > 1) --got;
    at += static_cast<off_t>(got);
    if (got == 1) {
      take(0xFFFD);
      break;
    }
    for (size_t i = 0; i + 1 < got; i += 2) {
      const auto a = static_cast<unsigned char>(piece[i]);
      const auto b = static_cast<unsigned char>(piece[i + 1]);
      const char32_t unit = little ? a | (b << 8) : (a << 8) | b;
      if (first) {
        first = false;
        if (unit == 0xFEFF) continue;
      }
      if (high != 0) {
        const char32_t pending = high;
        high = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          take(0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00));
          continue;
        }
        take(0xFFFD);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
      } else {
        take(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
      }
    }
  }
  if (high != 0) take(0xFFFD);
}

}  // namespace

BookText utf16Text(const InFile& source) {
  // The first reading tells the encoding, the second writes the text in it.
  bool fits = true;
  long capitals = 0;
  size_t bytes1251 = 0, bytesUtf8 = 0;
  forEachCharacter(source, [&](char32_t c) {
    const int byte = windows1251Byte(c);
    if (byte < 0) fits = false;
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) capitals += byte < 0xE0 ? 1 : -1;
    ++bytes1251;
    bytesUtf8 += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  });
  BookText book;
  // The reader takes a text mostly in capitals for KOI8-R: such a text stays UTF-8.
  book.windows1251 = fits && capitals <= 0;
  book.text.reserve(book.windows1251 ? bytes1251 : bytesUtf8);
  if (book.windows1251) {
    forEachCharacter(source,
                     [&](char32_t c) { book.text += static_cast<char>(windows1251Byte(c)); });
  } else {
    forEachCharacter(source, [&](char32_t c) { appendUtf8(book.text, c); });
  }
  return book;
}
