#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "book_text_builder.h"
#include "byte_source.h"

// What the EPUB reader learns as a document is read: each element id, as it is met, before
// any of that element's text goes to out.
struct HtmlHooks {
  std::function<void(std::string_view id)> idSeen;  // may be empty
};

// Reads an HTML or XHTML document from source into out. where names the zip member in
// messages, empty for the file itself. Throws DocumentFault.
void readHtml(ByteSource& source, const std::string& where, BookTextBuilder& out,
              const HtmlHooks& hooks = {});
