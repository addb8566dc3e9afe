#pragma once

#include <filesystem>

#include "converted_text.h"
#include "document_fault.h"
#include "document_format.h"
#include "parse_ahead.h"

// Returns the book text of the document at path, read as format (one recogniseFormat gave,
// not kPlainText), and its contents. Throws RunError("DocumentError") naming the file and the
// reason when it cannot be read: damaged XML or zip, no text, an encrypted EPUB, a zip member
// past the limits, entities that expand too far, nesting too deep; and the RunError of InFile
// when the file cannot be opened. Its parts are parsed on as many threads as options says.
BookText documentText(const std::filesystem::path& path, DocumentFormat format,
                      const DocumentLimits& limits = {}, const ParseOptions& options = {});
