#pragma once

#include <string>

#include "documents/book_text_builder.h"
#include "documents/parse_ahead.h"
#include "documents/zip_members.h"

// Reads an EPUB 2 or 3 book into out: the package that META-INF/container.xml names, and the
// documents of its spine in spine order (those marked non-linear after the rest), each read as
// HTML. Throws DocumentFault when the container, package or a spine document is missing or
// damaged, or when a spine document is encrypted. The documents are inflated one by one, in
// order, and read ahead on options.threads threads, each into a part of the book of its own;
// the first fault in spine order is thrown.
void readEpub(ZipMembers& zip, BookTextBuilder& out, const ParseOptions& options = {});

// Returns the member a link href in member from points to: relative to from's folder,
// percent-decoded, "." and ".." resolved, the fragment dropped.
std::string resolveHref(const std::string& from, const std::string& href);
