#include "documents/xml_document.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "base/utf8.h"
#include "documents/document_fault.h"
#include "documents/text_encoding.h"

namespace {

// Nodes visited through entity references, at most; a billion laughs needs far more.
constexpr size_t kMaxExpandedNodes = 1'000'000;
// The text entity references may add, in times the document's size and at least.
constexpr uint64_t kExpansionPerByte = 4;
constexpr uint64_t kMinExpandedBytes = uint64_t{1} << 20;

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
  bool noMemory = false;
  int line = 0;
  std::string first;
};

void note(Errors& errors, const xmlError* error) {
  if (error == nullptr || error->level < XML_ERR_ERROR) return;
  // A fatal error refuses the document, which is said by its first fault: the parser stops
  // there, as some faults (every "--" of a long comment) would otherwise cost time by the square
  // of their number. Not inside an entity's own parse, whose caller would only parse it again.
  auto* context = static_cast<xmlParserCtxtPtr>(error->ctxt);
  if (error->level == XML_ERR_FATAL && error->domain == XML_FROM_PARSER && context != nullptr &&
      context->depth == 0)
    xmlStopParser(context);
  const std::string message = error->message != nullptr ? error->message : "";
  if (message.starts_with("Excessive depth")) errors.tooDeep = true;
  if (error->code == XML_ERR_ENTITY_LOOP) errors.entityLoop = true;
  if (error->code == XML_ERR_NO_MEMORY) errors.noMemory = true;
  if (errors.first.empty()) {
    errors.first = message;
    while (!errors.first.empty() && (errors.first.back() == '\n' || errors.first.back() == ' '))
      errors.first.pop_back();
    errors.line = error->line;
  }
}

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

void listen(xmlParserCtxt* context, Errors& errors) {
  context->_private = &errors;
  context->sax->serror = noteError;
  context->userData = context;
}

}  // namespace

TreeCheck::TreeCheck(const std::string& where, uint64_t documentBytes)
    : where_(where),
      maxExpandedBytes_(std::max(kMinExpandedBytes, documentBytes > UINT64_MAX / kExpansionPerByte
                                                        ? UINT64_MAX
                                                        : documentBytes * kExpansionPerByte)) {}

// Walks a tree once, through entity references, before anything is read from it.
void TreeCheck::check(const xmlNode* first, int depth, bool siblings) {
  struct Place {
    const xmlNode* node;
    int depth;
    bool expanded;
    bool siblings;
  };
  std::vector<Place> stack{{first, depth, false, siblings}};
  while (!stack.empty()) {
    const Place place = stack.back();
    stack.pop_back();
    for (const xmlNode* node = place.node; node != nullptr;
         node = place.siblings ? node->next : nullptr) {
      if (place.expanded) countExpanded(node);
      if (place.depth > kMaxDocumentDepth) throw tooDeep(where_);
      if (node->type == XML_ENTITY_REF_NODE) {
        const auto* entity = reinterpret_cast<const xmlEntity*>(node->children);
        const std::string name =
            node->name != nullptr ? reinterpret_cast<const char*>(node->name) : "";
        if (entity == nullptr)
          throw DocumentFault("сущность «" + name + "»" + in(where_) + " не объявлена");
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY)
          throw DocumentFault("документ" + in(where_) + " ссылается на внешнюю сущность «" + name +
                              "»: такие не загружаются");
        if (entity->children != nullptr)
          stack.push_back({entity->children, place.depth + 1, true, true});
      } else if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
        stack.push_back({node->children, place.depth + 1, place.expanded, true});
      }
    }
  }
}

void TreeCheck::countExpanded(const xmlNode* node) {
  if (++expandedNodes_ > kMaxExpandedNodes) throw tooManyExpansions(where_);
  if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
      node->content != nullptr) {
    expandedBytes_ += std::strlen(reinterpret_cast<const char*>(node->content));
    if (expandedBytes_ > maxExpandedBytes_) throw tooManyExpansions(where_);
  }
}

namespace {

DocumentFault damaged(const Errors& errors, const std::string& kind, const std::string& where) {
  if (errors.tooDeep) return tooDeep(where);
  if (errors.entityLoop) return tooManyExpansions(where);
  // libxml2 tells running out of memory as an error of the document, which it is not.
  if (errors.noMemory) {
    std::string message = std::string(kOutOfMemory) + in(where);
    if (!errors.first.empty()) message += ": " + errors.first;
    return DocumentFault(message);
  }
  std::string message = "повреждённый " + kind + in(where);
  if (errors.line > 0) message += ", строка " + std::to_string(errors.line);
  if (!errors.first.empty()) message += ": " + errors.first;
  return DocumentFault(message);
}

bool hasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

// Nothing is fetched: no network, no DTD, no external entity.
constexpr int kXmlOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;

}  // namespace

const char* impliedXmlEncoding(std::string_view bytes) {
  if (!hasByteOrderMark(bytes) && declaredXmlEncoding(bytes).empty() && !isUtf8(bytes))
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
  if (!doc || !context->wellFormed || xmlDocGetRootElement(doc.get()) == nullptr)
    throw damaged(errors, "XML", where);
  TreeCheck(where, bytes.size()).check(xmlDocGetRootElement(doc.get()), 1, true);
  return doc;
}

namespace {

// Returns head without the start of a UTF-8 sequence its end cuts off.
std::string_view wholeCharacters(std::string_view head) {
  size_t tail = 0;
  while (tail < 3 && tail < head.size() &&
         (static_cast<unsigned char>(head[head.size() - 1 - tail]) & 0xC0) == 0x80)
    ++tail;
  if (tail == head.size()) return head;
  const auto lead = static_cast<unsigned char>(head[head.size() - 1 - tail]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return tail + 1 < length ? head.substr(0, head.size() - 1 - tail) : head;
}

// The bytes libxml2 reads: the head peeked at for the encoding, then the rest of the source.
// What the source throws is kept, to be thrown again past libxml2, which it must not cross.
struct StreamInput {
  ByteSource* source = nullptr;
  std::unique_ptr<MemorySource> memory;  // the source, for bytes in memory
  std::string head;
  size_t headAt = 0;
  std::exception_ptr failure;

  int read(char* out, int length) {
    if (failure || length <= 0) return failure ? -1 : 0;
    try {
      if (headAt < head.size()) {
        const size_t n = std::min(head.size() - headAt, static_cast<size_t>(length));
        std::memcpy(out, head.data() + headAt, n);
        headAt += n;
        if (headAt == head.size()) head = std::string();
        return static_cast<int>(n);
      }
      return static_cast<int>(source->read(out, static_cast<size_t>(length)));
    } catch (...) {
      failure = std::current_exception();
      return -1;
    }
  }

  // Reads the rest of the source, so that a fault of its own is thrown before the XML's.
  void drain() {
    std::string buffer(65536, '\0');
    while (read(buffer.data(), static_cast<int>(buffer.size())) > 0) {
    }
    if (failure) std::rethrow_exception(failure);
  }
};

int readInput(void* context, char* buffer, int length) {
  return static_cast<StreamInput*>(context)->read(buffer, length);
}

// The bytes peeked at before the reader starts, enough for a declaration and the text after it.
constexpr size_t kHeadBytes = 65536;

}  // namespace

struct XmlStream::State {
  xmlTextReaderPtr reader = nullptr;
  Errors errors;
  std::string where;
  TreeCheck check;
  StreamInput input;
  bool sawRoot = false;
  bool ended = false;
  const xmlNode* expanded = nullptr;  // expanded since the last move, and checked
  State(const std::string& w, uint64_t size) : where(w), check(w, size) {}
};

XmlStream::XmlStream(std::string_view bytes, const std::string& where)
    : state_(std::make_unique<State>(where, bytes.size())) {
  state_->input.memory = std::make_unique<MemorySource>(bytes);
  state_->input.source = state_->input.memory.get();
  start(impliedXmlEncoding(bytes));
}

XmlStream::XmlStream(ByteSource& source, uint64_t size, const std::string& where)
    : state_(std::make_unique<State>(where, size)) {
  StreamInput& input = state_->input;
  input.source = &source;
  input.head.resize(kHeadBytes);
  size_t got = 0;
  while (got < input.head.size()) {
    const size_t more = source.read(input.head.data() + got, input.head.size() - got);
    if (more == 0) break;
    got += more;
  }
  input.head.resize(got);
  const std::string_view head =
      got < kHeadBytes ? std::string_view(input.head) : wholeCharacters(input.head);
  start(impliedXmlEncoding(head));
}

void XmlStream::start(const char* encoding) {
  silenceLibxml();
  state_->reader =
      xmlReaderForIO(readInput, nullptr, &state_->input, nullptr, encoding, kXmlOptions);
  if (state_->reader == nullptr) {
    if (state_->input.failure) std::rethrow_exception(state_->input.failure);
    throw std::bad_alloc();
  }
  xmlTextReaderSetStructuredErrorHandler(state_->reader, noteStreamError, &state_->errors);
}

XmlStream::~XmlStream() {
  if (state_->reader != nullptr) xmlFreeTextReader(state_->reader);
}

void XmlStream::refuse(const DocumentFault& fault) {
  state_->ended = true;
  state_->input.drain();
  throw fault;
}

void XmlStream::fail() { refuse(damaged(state_->errors, "XML", state_->where)); }

bool XmlStream::moved(int result) {
  // A subtree freed by the move may leave its address to the next one, which is checked anew.
  state_->expanded = nullptr;
  if (result < 0 || state_->input.failure) fail();
  if (result == 0) {
    state_->ended = true;
    if (!state_->sawRoot) fail();
    return false;
  }
  const xmlNode* current = node();
  if (current != nullptr && current->type == XML_ELEMENT_NODE) state_->sawRoot = true;
  // The nodes on the way down are checked one by one; what is expanded, with its subtree.
  if (depth() + 1 > kMaxDocumentDepth) refuse(tooDeep(state_->where));
  return true;
}

bool XmlStream::read() { return moved(xmlTextReaderRead(state_->reader)); }

bool XmlStream::skip() { return moved(xmlTextReaderNext(state_->reader)); }

const xmlNode* XmlStream::node() const { return xmlTextReaderCurrentNode(state_->reader); }

int XmlStream::depth() const { return xmlTextReaderDepth(state_->reader); }

bool XmlStream::closing() const {
  return xmlTextReaderNodeType(state_->reader) == XML_READER_TYPE_END_ELEMENT;
}

const xmlNode* XmlStream::expand() {
  const xmlNode* tree = xmlTextReaderExpand(state_->reader);
  if (tree == nullptr || state_->input.failure) fail();
  if (tree != state_->expanded) {
    try {
      state_->check.check(tree, depth() + 1, false);
    } catch (const DocumentFault& fault) {
      refuse(fault);
    }
  }
  state_->expanded = tree;
  return tree;
}

void XmlStream::finish() {
  if (state_->ended) return;
  bool more = node() == nullptr ? read() : true;
  while (more) {
    const xmlNode* current = node();
    if (!closing() && (current->type == XML_ELEMENT_NODE || current->type == XML_ENTITY_REF_NODE)) {
      expand();
      more = skip();
    } else {
      more = read();
    }
  }
}

std::string_view localName(const xmlNode* node) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr) return {};
  return reinterpret_cast<const char*>(node->name);
}

bool isElement(const xmlNode* node, std::string_view name) { return localName(node) == name; }

std::string attribute(const xmlNode* node, std::string_view name) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return {};
  for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
    if (attr->name == nullptr || name != reinterpret_cast<const char*>(attr->name)) continue;
    std::string value;
    for (const xmlNode* child = attr->children; child != nullptr; child = child->next)
      if (child->content != nullptr) value += reinterpret_cast<const char*>(child->content);
    return value;
  }
  return {};
}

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
