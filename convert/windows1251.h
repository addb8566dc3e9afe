#pragma once

#include <string>
#include <string_view>

// Returns the Windows-1251 byte of code point c, or -1 when the code page has none.
int windows1251Byte(char32_t c);

// Returns the code point at the start of utf8 and sets length to its bytes; an invalid or cut
// sequence gives U+FFFD for its first byte alone.
char32_t decodeUtf8(std::string_view utf8, size_t& length);

// Appends code point c to out in UTF-8.
void appendUtf8(std::string& out, char32_t c);
