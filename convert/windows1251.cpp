/*
 * Converts between single code points, their Windows-1251 bytes and their UTF-8 form, without any
 * shared state. decodeUtf8 reports how many bytes it took, so a caller can step through a text
 * with it, and appendUtf8 writes a code point back.
 */
#include "windows1251.h"

namespace {

// The code points of bytes 0x80..0xBF; 0x98 has none. 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

}  // namespace

int windows1251Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  // Code points in the gaps of the table are turned away here, without a scan.
  if (c >= 0x2200 || (c > 0xBB && c < 0x0401) || (c > 0x0491 && c < 0x2013)) return -1;
  // U+0416 gives 0x0416 - 0x0410 + 0xC0 = 0xC6.
  if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(c - 0x0410 + 0xC0);
  // U+20AC stands at index 8 and gives 0x88. The zero entry never matches, as c below 0x80 has
  // already returned.
  for (int i = 0; i < 64; ++i)
    if (kUpperHalf[i] == c) return 0x80 + i;
  return -1;
}

// Needs a non-empty utf8. On malformed input it returns U+FFFD with length 1, so the caller
// resumes at the very next byte.
char32_t decodeUtf8(std::string_view utf8, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char first = byte(0);
  length = 1;
  if (first < 0x80) return first;
  size_t need = 0;
  char32_t c = 0;
  char32_t least = 0;
  // 0xC0 and 0xC1 could start only overlong forms. D0 96 gives 0x10, then (0x10 << 6) | 0x16 =
  // U+0416.
  if (first >= 0xC2 && first < 0xE0) {
    need = 1, c = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first < 0xF0) {
    need = 2, c = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first < 0xF5) {
    need = 3, c = first & 0x07, least = 0x10000;
  } else {
    return 0xFFFD;
  }
  if (utf8.size() <= need) return 0xFFFD;
  for (size_t i = 1; i <= need; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms, such as E0 80 80 for zero, and surrogates.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0xFFFD;
  length = need + 1;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
