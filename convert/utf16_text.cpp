#include "utf16_text.h"

#include <string>

#include "text_encoding.h"
#include "utf8.h"
#include "windows1251.h"

namespace {

// Returns utf8 in Windows-1251, or empty with fits false when a character does not fit or the
// reader would take the result for KOI8-R (more capital Cyrillic letters than small ones).
std::string asWindows1251(std::string_view utf8, bool& fits) {
  std::string out;
  out.reserve(utf8.size());
  long capitals = 0;
  for (size_t at = 0; at < utf8.size();) {
    size_t length;
    const char32_t c = decodeUtf8(utf8.substr(at), length);
    const int byte = windows1251Byte(c);
    if (byte < 0) {
      fits = false;
      return {};
    }
    // Bytes 0xC0..0xDF are the capital letters А..Я, 0xE0..0xFF the small ones.
    if (byte >= 0xC0) capitals += byte < 0xE0 ? 1 : -1;
    out += static_cast<char>(byte);
    at += length;
  }
  fits = capitals <= 0;
  return out;
}

}  // namespace

BookText utf16Text(std::string_view bytes) {
  BookText book;
  std::string utf8 = utf16ToUtf8(bytes, utf16Order(bytes));
  bool fits = true;
  std::string windows1251 = asWindows1251(utf8, fits);
  book.windows1251 = fits;
  book.text = fits ? std::move(windows1251) : std::move(utf8);
  return book;
}
