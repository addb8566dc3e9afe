#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "documents/book_text_builder.h"
#include "documents/byte_source.h"

// What the EPUB reader learns as a document is read: each element id, as it is met, before
// any of that element's text goes to out (once the line, title or notes it starts are begun).
struct HtmlHooks {
  std::function<void(std::string_view id)> idSeen;  // may be empty
};

// Reads an HTML or XHTML document from source into out as a browser reads it, in pieces, however
// large or deeply nested: headings as titles, blocks and line breaks as lines, tables row by
// row, images as images, script and style left out, and EPUB's footnotes and endnotes (epub:type,
// or the role doc-footnote) moved to the notes. The encoding is the one the first bytes tell (a
// byte order mark, the XML declaration, a meta charset), else the reader's guess; a byte that is
// no character in it costs itself alone. where names the zip member in messages, empty for the
// file itself. Throws DocumentFault when the parse stops before the end of the bytes or they give
// no element at all, and what source throws.
void readHtml(ByteSource& source, const std::string& where, BookTextBuilder& out,
              const HtmlHooks& hooks = {});
