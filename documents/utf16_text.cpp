#include "documents/utf16_text.h"

#include <algorithm>
#include <string>

#include "base/utf8.h"
#include "base/windows1251.h"
#include "documents/text_encoding.h"
#include "fs/safe_file.h"

namespace {

constexpr size_t kPieceBytes = size_t{1} << 20;

// Calls take(c) for each character of the UTF-16 file, its byte order mark left out; an
// unpaired surrogate or an odd last byte gives U+FFFD.
template <class Take>
void forEachCharacter(const InFile& source, Take&& take) {
  std::string piece(kPieceBytes, '\0');
  char head[2];
  Utf16Decoder decoder(utf16Order(std::string_view(head, source.readAt(0, head, 2))));
  std::string utf8;
  const auto takeAll = [&] {
    for (size_t at = 0, length; at < utf8.size(); at += length)
      take(decodeUtf8(std::string_view(utf8).substr(at), length));
    utf8.clear();
  };
  // As far as the size checked at the start: a file that grows meanwhile is read as it was.
  const auto end = static_cast<off_t>(source.size());
  for (off_t at = 0; at < end;) {
    const size_t got = source.readAt(at, piece.data(), std::min<size_t>(piece.size(), end - at));
    if (got == 0) break;
    at += static_cast<off_t>(got);
    decoder.feed(std::string_view(piece).substr(0, got), utf8);
    takeAll();
  }
  decoder.finish(utf8);
  takeAll();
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
