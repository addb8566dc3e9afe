#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Why a document cannot be read, in the words of the message after the file's name.
class DocumentFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How much a document may unpack to. A zip member past memberBytes, or members past totalBytes
// together, are refused as a zip bomb; a document file past memberBytes is not read. An archive
// of more than members entries is refused too: a real EPUB or DOCX holds a few thousand at most.
struct DocumentLimits {
  uint64_t memberBytes = uint64_t{256} << 20;
  uint64_t totalBytes = uint64_t{1024} << 20;
  uint64_t members = 100000;
};

// The deepest nesting of elements a document may have, libxml2's own limit.
inline constexpr int kMaxDocumentDepth = 256;

// Returns "N МБ" for a limit in whole mebibytes, else "N байт".
std::string limitText(uint64_t bytes);
