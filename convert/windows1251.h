#pragma once

#include <string>
#include <string_view>

// Returns the Windows-1251 byte of code point c, or -1 when the code page has none.
int windows1251Byte(char32_t c);
