#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace detail {
// The Windows-1251 byte of each code point of the basic plane at or past U+0080, 0 where the
// code page has none.
extern const std::array<uint8_t, 0x10000> kWindows1251Bytes;
}  // namespace detail

// Returns the Windows-1251 byte of code point c, or -1 when the code page has none.
inline int windows1251Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x10000) return -1;
  const uint8_t byte = detail::kWindows1251Bytes[c];
  return byte != 0 ? byte : -1;
}
