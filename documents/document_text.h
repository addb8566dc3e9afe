#pragma once

#include "documents/converted_text.h"
#include "documents/document_fault.h"
#include "documents/document_format.h"
#include "documents/parse_ahead.h"

// Returns the book text of the open source, read as recognised says (not kPlainText), and its
// contents. A document file past limits is not read; a zip document is read from the archive
// recognised holds, or one opened here within limits when it holds none. Throws
// RunError("DocumentError") naming the file and the reason when it cannot be read: damaged XML
// or zip, no text, an encrypted EPUB, a zip member past the limits, entities that expand too
// far, nesting too deep; and the RunError of InFile when the file cannot be read. Its parts
// are parsed on as many threads as options says.
BookText documentText(const InFile& source, RecognisedFormat& recognised,
                      const DocumentLimits& limits = {}, const ParseOptions& options = {});
