#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a FictionBook's bodies can be cut so that each piece parses alone. Every view points
// into the bytes given to findFb2Fragments, which must outlive it. The pieces are in the
// document's own encoding: parse each in the encoding the whole is read in.
struct Fb2Fragments {
  std::string_view declaration;  // "<?xml ...?>" verbatim, empty when the document has none
  std::string_view rootStart;    // the root element's start tag, "<FictionBook ...>" verbatim
  std::string_view rootEnd;      // the root element's end tag, "</FictionBook>" verbatim
  struct Body {
    std::string_view start;  // the body's start tag verbatim, "<body name=\"notes\">"
    std::string_view end;    // its end tag verbatim; empty for an empty element, "<body/>"
    // The body's content from after its start tag to its end tag, cut before a child element
    // into runs of whole children: a run ends at the first child's start at least runBytes
    // from the run's own start. Text, comments and the like go with the run they stand in;
    // runBytes 1 gives one child a run. Empty when the body has no content.
    std::vector<std::string_view> runs;
  };
  std::vector<Body> bodies;  // in document order
  // The document with every body's content removed, start and end tags kept: it parses as
  // the same document without the bodies' text.
  std::string skeleton;
};

// Returns the fragments of an FB2 document's bytes, or nullopt when the document cannot be cut
// safely (a DOCTYPE, an encoding not known to keep ASCII bytes as ASCII, damaged or unknown
// markup, no single root, no body, a body below the root's children) so that the caller reads
// it whole and its parse gives the real message.
std::optional<Fb2Fragments> findFb2Fragments(std::string_view bytes, size_t runBytes);

// Returns run alone as a document: the declaration, the root's and body's start tags, run and
// the end tags, which parses as that part of the whole would.
std::string fb2Fragment(const Fb2Fragments& fragments, const Fb2Fragments::Body& body,
                        std::string_view run);
