#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "document_fault.h"

struct XmlDocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// A parsed document, freed with its tree.
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFree>;

// Parses well-formed XML in the encoding its declaration names (Windows-1251 when it names
// none and the bytes are no UTF-8). Nothing is fetched: no network, no DTD, no external entity;
// internal entities stay references, expanded by forEachChild. where names the zip member in
// messages, empty for the file itself. Throws DocumentFault for damaged XML, an external or
// undeclared entity, entities that expand too far, and nesting past kMaxDocumentDepth.
XmlDocument parseXml(std::string_view bytes, const std::string& where = {});

// Returns the encoding parseXml reads bytes in when they name none themselves: "windows-1251"
// for bytes that are no UTF-8 and have no declaration of their encoding; null when they tell.
const char* impliedXmlEncoding(std::string_view bytes);
// Parses part of a document as parseXml does, in the encoding the whole is read in: encoding,
// or as the part's own bytes tell when it is null.
XmlDocument parseXmlPart(std::string_view bytes, const char* encoding, const std::string& where);

// Checks trees as they are read: nesting depth, and entity references followed to their
// content, counted against a cap for all the trees it checks.
class TreeCheck {
 public:
  // where names the zip member in messages, empty for the file itself.
  explicit TreeCheck(const std::string& where) : where_(where) {}
  // Checks first at depth (the root element's is 1), with its following siblings when siblings.
  // Throws DocumentFault for an undeclared or external entity, entities that expand too far, and
  // nesting past kMaxDocumentDepth.
  void check(const xmlNode* first, int depth, bool siblings);

 private:
  std::string where_;
  size_t expandedNodes_ = 0;
};

// Well-formed XML read as parseXml reads it, with the same limits and faults, node by node in
// document order: only the subtree being looked at is held, not the whole tree.
class XmlStream {
 public:
  explicit XmlStream(std::string_view bytes, const std::string& where = {});
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Moves to the next node, the current one's first child if it has any; returns false at the
  // end. Throws DocumentFault for damaged XML and nesting past kMaxDocumentDepth.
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
  bool moved(int result);
  std::unique_ptr<State> state_;
};

// Reads the document at bytes with read(stream), then the rest of it: the document's own fault
// (damaged XML, too deep, an external entity) is thrown before any read throws, as when the
// whole tree is parsed before it is read.
template <class Read>
void readXmlStream(std::string_view bytes, const std::string& where, Read&& read) {
  XmlStream stream(bytes, where);
  try {
    read(stream);
  } catch (const DocumentFault&) {
    stream.finish();
    throw;
  }
  stream.finish();
}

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
