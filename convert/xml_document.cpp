#include "xml_document.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <vector>

#include "document_fault.h"
#include "utf8.h"

namespace {

// Nodes visited through entity references, at most; a billion laughs needs far more.
constexpr size_t kMaxExpandedNodes = 1'000'000;

std::string in(const std::string& where) { return where.empty() ? "" : " в «" + where + "»"; }

DocumentFault tooDeep(const std::string& where) {
  return DocumentFault("элементы" + in(where) + " вложены глубже чем на " +
                       std::to_string(kMaxDocumentDepth) + " уровней");
}

DocumentFault tooManyExpansions(const std::string& where) {
  return DocumentFault("сущности" + in(where) + " раскрываются в слишком большой текст");
}

// What the parser reported, kept for the message; nothing goes to stderr.
struct Errors {
  bool tooDeep = false;
  bool entityLoop = false;
  int line = 0;
  std::string first;
};

// Warnings are dropped. The flags may be set by a later error, but text and line stay those of the
// first one with a text, as later errors are often just its consequences.
void note(Errors& errors, const xmlError* error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  const std::string message = error->message != nullptr ? error->message : "";
  // The depth limit is known by libxml2's wording; were that to change, the fault would be
  // reported as plain damage.
  if (message.starts_with("Excessive depth")) errors.tooDeep = true;
  if (error->code == XML_ERR_ENTITY_LOOP) errors.entityLoop = true;
  if (errors.first.empty()) {
    errors.first = message;
    while (!errors.first.empty() && (errors.first.back() == '\n' || errors.first.back() == ' '))
      errors.first.pop_back();
    errors.line = error->line;
  }
}

// data is the parser context because listen sets userData to it; the Errors hangs on _private.
void noteError(void* data, xmlErrorPtr error) {
  auto* context = static_cast<xmlParserCtxtPtr>(data);
  auto* errors = static_cast<Errors*>(context->_private);
  if (errors != nullptr) note(*errors, error);
}

void noteStreamError(void* data, xmlErrorPtr error) { note(*static_cast<Errors*>(data), error); }

void ignoreGeneric(void*, const char*, ...) {}

// Keeps libxml2 from printing what it reports outside a parser context: its handler is each
// thread's own.
void silenceLibxml() {
  // The initializer runs once in each thread that gets here, so repeated calls cost nothing.
  static thread_local const bool silenced = [] {
    xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
    return true;
  }();
  (void)silenced;
}

struct ContextFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using Context = std::unique_ptr<xmlParserCtxt, ContextFree>;

// Keeps a pointer to errors, which must therefore live until parsing is over.
void listen(xmlParserCtxt* context, Errors& errors) {
  context->_private = &errors;
  context->sax->serror = noteError;
  context->userData = context;
}

}  // namespace

// Walks a tree once, through entity references, before anything is read from it.
void TreeCheck::check(const xmlNode* first, int depth, bool siblings) {
  // expanded marks nodes reached through an entity reference, and siblings tells whether the nodes
  // after this one belong to the walk.
  struct Place {
    const xmlNode* node;
    int depth;
    bool expanded;
    bool siblings;
  };
  // A stack of its own replaces recursion, so the depth of the document does not use up the call
  // stack.
  std::vector<Place> stack{{first, depth, false, siblings}};
  while (!stack.empty()) {
    // Copied before the pop, since the pushes below may move the stack's storage.
    const Place place = stack.back();
    stack.pop_back();
    for (const xmlNode* node = place.node; node != nullptr;
         node = place.siblings ? node->next : nullptr) {
      // Each pass through a reference counts anew: 1,000 references to an entity of 1,001 sibling
      // nodes make 1,001,000 visits and throw. The count is not reset between calls.
      if (place.expanded && ++expandedNodes_ > kMaxExpandedNodes) throw tooManyExpansions(where_);
      if (place.depth > kMaxDocumentDepth) throw tooDeep(where_);
      if (node->type == XML_ENTITY_REF_NODE) {
        // libxml2 makes the children of a reference node point at the entity's declaration, hence
        // the cast. It is null when the entity was not declared.
        const auto* entity = reinterpret_cast<const xmlEntity*>(node->children);
        const std::string name =
            node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
        if (entity == nullptr)
          throw DocumentFault("сущность «" + name + "»" + in(where_) + " не объявлена");
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY)
          throw DocumentFault("документ" + in(where_) + " ссылается на внешнюю сущность «" + name +
                              "»: такие не загружаются");
        // Going into an entity adds a level, so even a chain that came back to itself would end at
        // the depth limit.
        if (entity->children != nullptr)
          stack.push_back({entity->children, place.depth + 1, true, true});
      } else if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
        stack.push_back({node->children, place.depth + 1, place.expanded, true});
      }
    }
  }
}

namespace {

// Excessive depth and entity loops have messages of their own, which win over the parser's text.
DocumentFault damaged(const Errors& errors, const std::string& kind, const std::string& where) {
  if (errors.tooDeep) return tooDeep(where);
  if (errors.entityLoop) return tooManyExpansions(where);
  std::string message = "повреждённый " + kind + in(where);
  if (errors.line > 0) message += ", строка " + std::to_string(errors.line);
  if (!errors.first.empty()) message += ": " + errors.first;
  return DocumentFault(message);
}

// Returns the encoding an XML declaration at the start of bytes names; empty when none.
std::string declaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml") return {};
  // Without a closing "?>" find returns npos, and all of bytes is searched.
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  const size_t open = declaration.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  // The closing quote must be the same character as the opening one: encoding='koi8-r' gives
  // koi8-r.
  const size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(declaration.substr(open + 1, close - open - 1));
}

bool hasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

// Nothing is fetched: no network, no DTD, no external entity.
constexpr int kXmlOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

}  // namespace

// Null leaves the choice to libxml2. That matters when the file declares an encoding, since one
// passed in would override it.
const char* impliedXmlEncoding(std::string_view bytes) {
  if (!hasByteOrderMark(bytes) && declaredEncoding(bytes).empty() && !isUtf8(bytes))
    return "windows-1251";
  return nullptr;
}

XmlDocument parseXml(std::string_view bytes, const std::string& where) {
  return parseXmlPart(bytes, impliedXmlEncoding(bytes), where);
}

XmlDocument parseXmlPart(std::string_view bytes, const char* encoding, const std::string& where) {
  silenceLibxml();
  Context context(xmlNewParserCtxt());
  if (!context) throw std::bad_alloc();
  Errors errors;
  listen(context.get(), errors);
  XmlDocument doc(xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, encoding, kXmlOptions));
  // XML must be well formed, with a root element; parseHtml is more lenient.
  if (!doc || !context->wellFormed || xmlDocGetRootElement(doc.get()) == nullptr)
    throw damaged(errors, "XML", where);
  // The root counts as level 1, and nodes after it, such as comments, are walked too.
  TreeCheck(where).check(xmlDocGetRootElement(doc.get()), 1, true);
  return doc;
}

// Lives on the heap, so the address of errors given to the reader stays valid. One check serves
// the whole stream, so nodes expanded from entities add up over all its subtrees.
struct XmlStream::State {
  xmlTextReaderPtr reader = nullptr;
  Errors errors;
  std::string where;
  TreeCheck check;
  bool sawRoot = false;
  bool ended = false;
  const xmlNode* expanded = nullptr;  // expanded since the last move, and checked
  explicit State(const std::string& w) : where(w), check(w) {}
};

XmlStream::XmlStream(std::string_view bytes, const std::string& where)
    : state_(std::make_unique<State>(where)) {
  silenceLibxml();
  state_->reader = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      impliedXmlEncoding(bytes), kXmlOptions);
  if (state_->reader == nullptr) throw std::bad_alloc();
  xmlTextReaderSetStructuredErrorHandler(state_->reader, noteStreamError, &state_->errors);
}

XmlStream::~XmlStream() { xmlFreeTextReader(state_->reader); }

// Takes the reader's result: negative for an error, 0 for the end, else a node. An end without any
// element seen is damage as well.
bool XmlStream::moved(int result) {
  // A subtree freed by the move may leave its address to the next one, which is checked anew.
  state_->expanded = nullptr;
  if (result < 0) throw damaged(state_->errors, "XML", state_->where);
  if (result == 0) {
    state_->ended = true;
    if (!state_->sawRoot) throw damaged(state_->errors, "XML", state_->where);
    return false;
  }
  const xmlNode* current = node();
  if (current != nullptr && current->type == XML_ELEMENT_NODE) state_->sawRoot = true;
  // The nodes on the way down are checked one by one; what is expanded, with its subtree.
  if (depth() + 1 > kMaxDocumentDepth) throw tooDeep(state_->where);
  return true;
}

// Goes on to the next node in document order, into the children of an element; skip passes over
// them.
bool XmlStream::read() { return moved(xmlTextReaderRead(state_->reader)); }

bool XmlStream::skip() { return moved(xmlTextReaderNext(state_->reader)); }

// The node belongs to the reader and may be freed by the next move.
const xmlNode* XmlStream::node() const { return xmlTextReaderCurrentNode(state_->reader); }

int XmlStream::depth() const { return xmlTextReaderDepth(state_->reader); }

// An element written as <a/> has no end event, so a caller must not wait for one.
bool XmlStream::closing() const {
  return xmlTextReaderNodeType(state_->reader) == XML_READER_TYPE_END_ELEMENT;
}

// Loads the whole subtree of the current node, which may be used until the next move. A second
// call without a move skips the check, so entity nodes are not counted twice.
const xmlNode* XmlStream::expand() {
  const xmlNode* tree = xmlTextReaderExpand(state_->reader);
  if (tree == nullptr) throw damaged(state_->errors, "XML", state_->where);
  // The reader numbers the root 0 and TreeCheck 1, hence the added one. Siblings are left out, as
  // they are not part of this subtree.
  if (tree != state_->expanded) state_->check.check(tree, depth() + 1, false);
  state_->expanded = tree;
  return tree;
}

// Reads the rest of the document, so that damage or excessive nesting past the point where the
// caller stopped still throws.
void XmlStream::finish() {
  if (state_->ended) return;
  // A null node means that nothing has been read yet.
  bool more = node() == nullptr ? read() : true;
  while (more) {
    const xmlNode* current = node();
    // Elements and references are expanded for the check and then skipped whole. An end tag has
    // its content behind it, so read is enough.
    if (!closing() && (current->type == XML_ELEMENT_NODE || current->type == XML_ENTITY_REF_NODE)) {
      expand();
      more = skip();
    } else {
      more = read();
    }
  }
}

// The view points into the node, so it must not outlive the tree. Because a node that is no
// element gives an empty name, isElement with an empty name would match it.
std::string_view localName(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) return {};
  return reinterpret_cast<const char*>(node->name);
}

bool isElement(const xmlNode* node, std::string_view name) { return localName(node) == name; }

// The first attribute of that name wins. A missing attribute and an empty one both give an empty
// string.
std::string attribute(const xmlNode* node, std::string_view name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return {};
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->name == nullptr || name != reinterpret_cast<const char*>(attr->name)) continue;
    std::string value;
    // The value may be spread over several child nodes, so their contents are joined.
    for (const xmlNode* child = attr->children; child != nullptr; child = child->next)
      if (child->content != nullptr) value += reinterpret_cast<const char*>(child->content);
    return value;
  }
  return {};
}

// Joins text in document order: the content a<b>b</b>c gives abc, while comments add nothing. On a
// tree that passed TreeCheck the recursion is bounded by its depth limit.
std::string textWithin(const xmlNode* node) {
  std::string text;
  forEachChild(node, [&](const xmlNode* child) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content != nullptr) text += reinterpret_cast<const char*>(child->content);
    } else if (child->type == XML_ELEMENT_NODE) {
      text += textWithin(child);
    }
  });
  return text;
}
