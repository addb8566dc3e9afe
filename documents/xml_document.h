#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "documents/byte_source.h"
#include "documents/document_fault.h"

struct XmlDocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// A parsed document, freed with its tree.
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;

// The reason a document is not read when memory runs out, libxml2's or the program's own.
inline constexpr std::string_view kOutOfMemory = "не хватило памяти, чтобы прочитать документ";

// Parses well-formed XML in the encoding its declaration names (Windows-1251 when it names
// none and the bytes are no UTF-8). Nothing is fetched: no network, no DTD, no external entity;
// internal entities stay references, expanded by forEachChild. where names the zip member in
// messages, empty for the file itself. Throws DocumentFault for damaged XML, an external or
// undeclared entity, entities that expand too far, nesting past kMaxDocumentDepth, and libxml2
// out of memory (kOutOfMemory).
XmlDocument parseXml(std::string_view bytes, const std::string& where = {});

// Returns the encoding parseXml reads bytes in when they name none themselves: "windows-1251"
// for bytes that are no UTF-8 and have no declaration of their encoding; null when they tell.
const char* impliedXmlEncoding(std::string_view bytes);
// Parses part of a document as parseXml does, in the encoding the whole is read in: encoding,
// or as the part's own bytes tell when it is null.
XmlDocument parseXmlPart(std::string_view bytes, const char* encoding, const std::string& where);

// Checks trees as they are read: nesting depth, and entity references followed to their
// content, counted against caps for all the trees it checks: the nodes they reach, and the
// bytes of text they add, at most 4 times the document's own size (at least 1 MiB), so that a
// few bytes of references never become gigabytes of text.
class TreeCheck {
 public:
  // where names the zip member in messages, empty for the file itself; documentBytes is the
  // document's size, as far as it is known.
  explicit TreeCheck(const std::string& where, uint64_t documentBytes = 0);
  // Checks first at depth (the root element's is 1), with its following siblings when siblings.
  // Throws DocumentFault for an undeclared or external entity, entities that expand too far, and
  // nesting past kMaxDocumentDepth.
  void check(const xmlNode* first, int depth, bool siblings);

 private:
  // Counts a node reached through an entity reference, with the text it adds.
  void countExpanded(const xmlNode* node);
  std::string where_;
  size_t expandedNodes_ = 0;
  uint64_t expandedBytes_ = 0;
  uint64_t maxExpandedBytes_;
};

// Well-formed XML read as parseXml reads it, with the same limits and faults, node by node in
// document order: only the subtree being looked at is held, not the whole tree.
class XmlStream {
 public:
  // Reads bytes, which must outlive the stream.
  explicit XmlStream(std::string_view bytes, const std::string& where = {});
  // Reads source as it goes, which must outlive the stream; size is the document's size as the
  // zip directory declares it, which bounds the text its entities may add. Its encoding is
  // told by its first bytes. What source throws is thrown again by the move that needed the
  // bytes; when the document fails, the rest of source is read first, so that its own fault (a
  // zip member past the limits, a damaged one) is the one thrown, as if it had been read whole.
  XmlStream(ByteSource& source, uint64_t size, const std::string& where = {});
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Moves to the next node, the current one's first child if it has any; returns false at the
  // end. Throws DocumentFault for damaged XML, nesting past kMaxDocumentDepth and libxml2 out
  // of memory.
  bool read();
  // Moves past the current node's subtree to the node after it; returns false at the end.
  bool skip();
  // Returns the current node, an element with its attributes but not yet its children.
  const xmlNode* node() const;
  // Returns the current node's depth: 0 for the root element.
  int depth() const;
  // Returns true when the stream stands at an element's end tag, past its children.
  bool closing() const;
  // Returns the current node with its whole subtree, checked as parseXml checks a tree; it is
  // held until the next move.
  const xmlNode* expand();
  // Reads and checks the rest of the document, from the current node on. Throws DocumentFault
  // as parseXml would for it.
  void finish();

 private:
  struct State;
  // Starts the reader over the state's input, in encoding, or as the bytes tell when null.
  void start(const char* encoding);
  bool moved(int result);
  // Ends the stream with fault, once the rest of the source is read: what the source throws
  // comes first.
  [[noreturn]] void refuse(const DocumentFault& fault);
  // Refuses the document for the fault the parser reported.
  [[noreturn]] void fail();
  std::unique_ptr<State> state_;
};

// Reads stream with read(stream), then the rest of it: the document's own fault (damaged XML,
// too deep, an external entity) is thrown before any read throws, as when the whole tree is
// parsed before it is read.
template <class Read>
void readXmlStream(XmlStream& stream, Read&& read) {
  try {
    read(stream);
  } catch (const DocumentFault&) {
    stream.finish();
    throw;
  }
  stream.finish();
}

// Reads the document at bytes as readXmlStream(stream, read) does.
template <class Read>
void readXmlStream(std::string_view bytes, const std::string& where, Read&& read) {
  XmlStream stream(bytes, where);
  readXmlStream(stream, read);
}

// Reads the document source gives, of size bytes, as readXmlStream(stream, read) does.
template <class Read>
void readXmlStream(ByteSource& source, uint64_t size, const std::string& where, Read&& read) {
  XmlStream stream(source, size, where);
  readXmlStream(stream, read);
}

// How walkXmlStream takes a node: passed by, expanded and read whole, or entered to take its
// children one by one.
enum class XmlTake { kSkip, kWhole, kChildren };

// Walks the stream from its start to its end: take(node, depth) says for each node (an element
// with its attributes only, a text, an entity reference) how it is taken, and visit(node) reads
// each node taken whole, an entity reference's content in its place. kChildren is for elements
// only. Only one subtree is held at a time.
template <class Take, class Visit>
void walkXmlStream(XmlStream& xml, Take&& take, Visit&& visit);

// Returns the element's name without its namespace prefix; empty for other nodes.
std::string_view localName(const xmlNode* node);
// Returns true when node is an element of this local name.
bool isElement(const xmlNode* node, std::string_view name);
// Returns the value of the attribute of this local name, in whatever namespace; empty if none.
std::string attribute(const xmlNode* node, std::string_view name);
// Returns the text within node, its descendants' included, entities expanded.
std::string textWithin(const xmlNode* node);

// Calls visit(child) for each child of node in order; an entity reference's content stands in
// its place.
template <class Visit>
void forEachChild(const xmlNode* node, Visit&& visit);

namespace detail {
template <class Visit>
void forEachIn(const xmlNode* first, Visit& visit) {
  for (const xmlNode* child = first; child != nullptr; child = child->next) {
    if (child->type == XML_ENTITY_REF_NODE) {
      const auto* entity = reinterpret_cast<const xmlEntity*>(child->children);
      if (entity != nullptr) forEachIn(entity->children, visit);
    } else {
      visit(child);
    }
  }
}
}  // namespace detail

template <class Visit>
void forEachChild(const xmlNode* node, Visit&& visit) {
  detail::forEachIn(node->children, visit);
}

// Calls visit(node) for a child that forEachChild would visit: an entity reference's content
// stands in its place.
template <class Visit>
void forEachOf(const xmlNode* node, Visit&& visit) {
  if (node->type != XML_ENTITY_REF_NODE) {
    visit(node);
    return;
  }
  const auto* entity = reinterpret_cast<const xmlEntity*>(node->children);
  if (entity != nullptr) detail::forEachIn(entity->children, visit);
}

template <class Take, class Visit>
void walkXmlStream(XmlStream& xml, Take&& take, Visit&& visit) {
  bool more = xml.read();
  while (more) {
    if (xml.closing()) {
      more = xml.read();
      continue;
    }
    switch (take(xml.node(), xml.depth())) {
      case XmlTake::kChildren:
        more = xml.read();
        break;
      case XmlTake::kWhole:
        forEachOf(xml.expand(), visit);
        more = xml.skip();
        break;
      case XmlTake::kSkip:
        more = xml.skip();
        break;
    }
  }
}
