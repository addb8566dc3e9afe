#pragma once

#include <cstddef>
#include <string_view>

// Returns the length of the valid UTF-8 character at the start of bytes, or 0 when it starts
// with none (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8CharLength(std::string_view bytes);

// Returns true when bytes is valid UTF-8 throughout.
bool isUtf8(std::string_view bytes);
