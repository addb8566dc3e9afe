#pragma once

#include <string>

// A document turned into a book: the text to cut, and its contents entry.
struct BookText {
  std::string text;          // CR LF lines, Windows-1251 when every character fits, else UTF-8
  std::string contents;      // "OFFSET TITLE" CR LF per title, the title in the text's encoding
  bool windows1251 = false;  // which of the two encodings text and contents are in
};
