#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Returns the length of the valid UTF-8 character at the start of bytes, or 0 when it starts
// with none (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8CharLength(std::string_view bytes);

// Returns the length of the valid UTF-8 that bytes start with: up to the first invalid or cut
// sequence.
size_t validUtf8Length(std::string_view bytes);

// Returns true when bytes is valid UTF-8 throughout.
bool isUtf8(std::string_view bytes);

// Returns the code point at the start of utf8 and sets length to its bytes; an invalid or cut
// sequence gives U+FFFD for its first byte alone.
char32_t decodeUtf8(std::string_view utf8, size_t& length);

// Appends code point c to out in UTF-8.
void appendUtf8(std::string& out, char32_t c);
