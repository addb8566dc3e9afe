#pragma once

#include "documents/converted_text.h"
#include "documents/parse_ahead.h"

class InFile;
struct DocumentCalls;
struct OpenDocument;

// A source as its content shows it: a plain text book, cut as it is, or a document that the
// documents module holds open to be read.
class RecognisedSource {
 public:
  RecognisedSource() = default;
  RecognisedSource(const DocumentCalls& calls, OpenDocument* document)
      : calls_(&calls), document_(document) {}
  ~RecognisedSource();
  RecognisedSource(RecognisedSource&& other) noexcept;
  RecognisedSource& operator=(RecognisedSource&&) = delete;

  bool isDocument() const { return document_ != nullptr; }
  // Returns the document's book text and contents, its parts parsed as options says. Throws
  // RunError("DocumentError") naming the file and the reason when it cannot be read, and the
  // RunError of InFile when the file cannot be read.
  BookText read(const ParseOptions& options);

 private:
  const DocumentCalls* calls_ = nullptr;
  OpenDocument* document_ = nullptr;
};

// Returns the open source recognised by its content, whatever its name says: a plain text book
// by its first bytes alone, with no document module loaded. Throws RunError("FormatError")
// naming the format when the file is a known kind that holds no book text,
// RunError("DocumentError") for a zip archive that cannot be read, RunError("ModuleError")
// naming the module's file and the reason when the documents module cannot be loaded, and the
// RunError of InFile when the file cannot be read.
RecognisedSource recogniseSource(const InFile& source);
