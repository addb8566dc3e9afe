#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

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

// Parses HTML or XHTML leniently, in the encoding it declares (by byte order mark, XML
// declaration or meta charset), else UTF-8 when the bytes are UTF-8, else Windows-1251.
// Throws DocumentFault for nesting past kMaxDocumentDepth or bytes that give no tree.
XmlDocument parseHtml(std::string_view bytes, const std::string& where = {});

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
