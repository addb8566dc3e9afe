#pragma once

#include "documents/converted_text.h"

class InFile;

// Returns a plain text in UTF-16 (the open source, its byte order mark first) as a book's text,
// character for character and line for line: in Windows-1251 when every character fits, else
// UTF-8. It has no contents. The file is read in pieces, twice, so that only the book's text is
// held. Throws the RunError of InFile when the file cannot be read.
BookText utf16Text(const InFile& source);
