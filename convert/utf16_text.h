#pragma once

#include <string_view>

#include "converted_text.h"

// Returns a plain text in UTF-16 (bytes, its byte order mark first) as a book's text, character
// for character and line for line: in Windows-1251 when every character fits, else UTF-8. It
// has no contents.
BookText utf16Text(std::string_view bytes);
