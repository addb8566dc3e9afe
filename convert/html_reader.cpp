#include "html_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document_fault.h"
#include "text_encoding.h"

namespace {

// The bytes read from the source at a time.
constexpr size_t kReadBytes = 64 * 1024;
// The start of the document where its byte order mark, declaration or meta charset count.
constexpr size_t kHeadBytes = 4 * 1024;
// The start of the document the encoding is guessed by when it names none.
constexpr size_t kGuessBytes = 1024 * 1024;

std::string in(const std::string& where) { return where.empty() ? "" : " в «" + where + "»"; }

// Reads source on until head holds size bytes, fewer only at its end.
void readHead(ByteSource& source, std::string& head, size_t size) {
  while (head.size() < size) {
    const size_t had = head.size();
    head.resize(size);
    const size_t n = source.read(head.data() + had, size - had);
    head.resize(had + n);
    if (n == 0) return;
  }
}

// Returns the name after "=" at from in text, spaces and quotes aside; empty when none.
std::string nameAfter(std::string_view text, size_t from) {
  const auto skip = [&](std::string_view these) {
    while (from < text.size() && these.find(text[from]) != std::string_view::npos) ++from;
  };
  skip(" \t\r\n");
  if (from >= text.size() || text[from] != '=') return {};
  ++from;
  skip(" \t\r\n\"'");
  const size_t start = from;
  while (from < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[from])) ||
          std::string_view("-_.:").find(text[from]) != std::string_view::npos))
    ++from;
  return std::string(text.substr(start, from - start));
}

// Returns the encoding the XML declaration at the start of head names; empty when none.
std::string declaredEncoding(std::string_view head) {
  if (!head.starts_with("<?xml")) return {};
  const std::string_view declaration = head.substr(0, head.find("?>"));
  const size_t at = declaration.find("encoding");
  return at == std::string_view::npos ? "" : nameAfter(declaration, at + 8);
}

// Returns the charset a meta element in head names, as charset=… or content="…; charset=…";
// empty when none does.
std::string metaCharset(std::string_view head) {
  std::string text(head);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t at = text.find("<meta"); at != std::string::npos; at = text.find("<meta", at + 5)) {
    const std::string_view tag = std::string_view(text).substr(at, text.find('>', at) - at);
    const size_t charset = tag.find("charset");
    if (charset == std::string_view::npos) continue;
    std::string name = nameAfter(tag, charset + 7);
    if (!name.empty()) return name;
  }
  return {};
}

// Returns the encoding a document that names charset is read in, as browsers take the name: one
// that names it in ASCII is no UTF-16, and Latin-1 stands for Windows-1252.
std::string browserEncoding(std::string charset) {
  for (char& c : charset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (charset.starts_with("utf-16") || charset.starts_with("utf-32") || charset == "unicode")
    return "UTF-8";
  static const std::set<std::string_view> latin1 = {
      "ascii", "us-ascii", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "l1", "cp819"};
  if (latin1.count(charset)) return "windows-1252";
  return charset;
}

// Reads the start of source into head and returns the decoder for the document: UTF-16 by its
// byte order mark or its "<", UTF-8 by its byte order mark, else the encoding the XML
// declaration or a meta charset in the first 4 KiB names, else the guess over the first 1 MiB.
std::unique_ptr<TextDecoder> chooseDecoder(ByteSource& source, std::string& head) {
  readHead(source, head, kHeadBytes);
  switch (utf16Order(head)) {
    case Utf16Order::kLittleEndian:
      return textDecoder("UTF-16LE");
    case Utf16Order::kBigEndian:
      return textDecoder("UTF-16BE");
    case Utf16Order::kNone:
      break;
  }
  if (head.starts_with("\xEF\xBB\xBF")) return textDecoder("UTF-8");
  std::string named = declaredEncoding(head);
  if (named.empty()) named = metaCharset(head);
  // A name iconv does not know tells nothing.
  if (!named.empty())
    if (std::unique_ptr<TextDecoder> decoder = textDecoder(browserEncoding(named))) return decoder;
  readHead(source, head, kGuessBytes);
  std::unique_ptr<TextDecoder> decoder = textDecoder(encodingName(guessEncoding(head)));
  return decoder ? std::move(decoder) : textDecoder("UTF-8");
}

using Names = std::set<std::string_view>;

const Names kSkipped = {"head",   "script", "style",  "noscript", "template", "object", "embed",
                        "iframe", "select", "button", "math",     "rt",       "rp"};
const Names kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};
const Names kBlocks = {
    "p",       "div",     "section", "article",  "blockquote", "li",      "dd",     "dt",
    "header",  "footer",  "aside",   "figure",   "figcaption", "address", "center", "main",
    "nav",     "ul",      "ol",      "dl",       "caption",    "body",    "html",   "hgroup",
    "details", "summary", "form",    "fieldset", "legend",     "tbody",   "thead",  "tfoot"};
const Names kTableSections = {"tbody", "thead", "tfoot"};
const Names kParagraphs = {"p"};
const Names kDefinitionItems = {"dd", "dt"};
const Names kListItems = {"li"};
const Names kCells = {"td", "th"};
const Names kRows = {"tr"};
const Names kOptions = {"option"};

// The starts before which a browser closes an open p.
const Names kClosingParagraph = {
    "address", "article", "aside",   "blockquote", "center", "details",   "dialog",
    "dir",     "div",     "dl",      "dd",         "dt",     "fieldset",  "figcaption",
    "figure",  "footer",  "form",    "h1",         "h2",     "h3",        "h4",
    "h5",      "h6",      "header",  "hgroup",     "hr",     "li",        "listing",
    "main",    "menu",    "nav",     "ol",         "p",      "plaintext", "pre",
    "search",  "section", "summary", "table",      "ul",     "xmp"};
// How far down a browser looks for the p to close: not past these.
const Names kButtonScope = {"applet", "button", "caption",  "html", "marquee",
                            "object", "table",  "template", "td",   "th"};
// How far down it looks for the li, dd or dt to close: not past a block of another kind.
const Names kListItemScope = {
    "dd",       "dt",        "li",         "applet",     "area",     "article", "aside",
    "base",     "basefont",  "bgsound",    "blockquote", "body",     "br",      "button",
    "caption",  "center",    "col",        "colgroup",   "details",  "dir",     "dl",
    "embed",    "fieldset",  "figcaption", "figure",     "footer",   "form",    "frame",
    "frameset", "h1",        "h2",         "h3",         "h4",       "h5",      "h6",
    "head",     "header",    "hgroup",     "hr",         "html",     "iframe",  "img",
    "input",    "keygen",    "link",       "listing",    "main",     "marquee", "menu",
    "meta",     "nav",       "noembed",    "noframes",   "noscript", "object",  "ol",
    "param",    "plaintext", "pre",        "script",     "search",   "section", "select",
    "source",   "style",     "summary",    "table",      "tbody",    "td",      "template",
    "textarea", "tfoot",     "th",         "thead",      "title",    "tr",      "track",
    "ul",       "wbr",       "xmp"};
// How far down it looks for the cell, row or section to close: not past the table.
const Names kTableScope = {"html", "table", "template"};
const Names kOptionScope = {"datalist", "optgroup", "select"};

// Returns the element's name without a namespace prefix.
std::string_view localName(const xmlChar* name) {
  const std::string_view full = reinterpret_cast<const char*>(name);
  const size_t colon = full.rfind(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// Returns the value of the attribute of this name; empty if none.
std::string_view attribute(const xmlChar** attributes, std::string_view name) {
  for (; attributes != nullptr && attributes[0] != nullptr; attributes += 2)
    if (name == reinterpret_cast<const char*>(attributes[0]))
      return attributes[1] != nullptr ? reinterpret_cast<const char*>(attributes[1]) : "";
  return {};
}

bool hasToken(std::string_view list, const Names& tokens) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = list.size();
    if (tokens.count(list.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool isNote(const xmlChar** attributes) {
  static const Names types = {"footnote",  "endnote",  "rearnote", "note",
                              "footnotes", "endnotes", "rearnotes"};
  static const Names roles = {"doc-footnote", "doc-endnote", "doc-endnotes"};
  return hasToken(attribute(attributes, "epub:type"), types) ||
         hasToken(attribute(attributes, "role"), roles);
}

bool isNoteReference(const xmlChar** attributes) {
  static const Names types = {"noteref"};
  static const Names roles = {"doc-noteref"};
  return hasToken(attribute(attributes, "epub:type"), types) ||
         hasToken(attribute(attributes, "role"), roles);
}

// The book's text from the elements libxml2 opens and closes, as a browser would hold them: the
// ends a browser implies and libxml2 does not are implied here, over a stack of its own.
class HtmlText {
 public:
  HtmlText(BookTextBuilder& out, const HtmlHooks& hooks) : out_(out), hooks_(hooks) {}

  // libxml2 opened an element. Returns how many of the elements libxml2 holds open right below
  // it were closed before it, as a browser closes them.
  size_t start(std::string_view name, const xmlChar** attributes) {
    closeImplied(name);
    size_t closed = 0;
    while (closed < parsed_.size() &&
           (open_.empty() || parsed_[parsed_.size() - 1 - closed] > open_.back().serial))
      ++closed;
    if (kCells.count(name) && rowMissing()) open("tr", nullptr);
    parsed_.push_back(open(name, attributes));
    return closed;
  }

  // libxml2 closed the element it opened last, and what was implied within it.
  void end() {
    if (parsed_.empty()) return;
    const uint64_t serial = parsed_.back();
    parsed_.pop_back();
    while (!open_.empty() && open_.back().serial >= serial) closeTop();
  }

  // libxml2 holds depth elements open: the ones it dropped without a word are closed.
  void endTo(size_t depth) {
    while (parsed_.size() > depth) end();
  }

  // Forgets the count elements below the one libxml2 opened last, which libxml2 forgets too.
  void forget(size_t count) {
    const auto top = parsed_.end() - 1;
    parsed_.erase(top - static_cast<std::ptrdiff_t>(count), top);
  }

  // Returns how many elements libxml2 holds open, as the reader counts them.
  size_t parsedDepth() const { return parsed_.size(); }

  void text(std::string_view text) {
    switch (mode()) {
      case Mode::kDropped:
      case Mode::kRow:
        return;
      case Mode::kCaptured:
        capture_->append(text);
        return;
      case Mode::kBook:
        break;
    }
    if (pre_ == 0) {
      out_.text(text);
      return;
    }
    // Preformatted text keeps its lines.
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
      out_.text(text.substr(start, end - start));
      out_.endLine();
    }
    out_.text(text.substr(start));
  }

  // Closes everything open: the parser that opened it reads no further.
  void closeAll() {
    while (!open_.empty()) closeTop();
    parsed_.clear();
  }

  // Ends the document; returns false when it gave no element at all.
  bool finish() {
    closeAll();
    out_.endLine();
    return serial_ > 0;
  }

 private:
  // What an open element is in the book.
  enum class Role : uint8_t {
    kInline,
    kSkipped,
    kNotes,
    kNoteRef,
    kTitle,
    kPre,
    kBlock,
    kRow,
    kCell
  };
  // What becomes of the text within an element: the book's, none, a cell's or a note mark's, or
  // (a row's own, outside its cells) none.
  enum class Mode : uint8_t { kBook, kDropped, kCaptured, kRow };
  struct Open {
    std::string name;
    uint64_t serial;  // in the order opened
    Role role;
    Mode inside;
  };

  Mode mode() const { return open_.empty() ? Mode::kBook : open_.back().inside; }

  // Closes what a browser closes before name starts: an open dd or dt before another, an li
  // before another, a cell, row or table section before the next, a p before a block, and a
  // heading right before another.
  void closeImplied(std::string_view name) {
    if (kDefinitionItems.count(name)) {
      closeOpen(kDefinitionItems, kListItemScope);
    } else if (kListItems.count(name)) {
      closeOpen(kListItems, kListItemScope);
    } else if (kCells.count(name)) {
      closeOpen(kCells, kTableScope);
    } else if (kRows.count(name)) {
      closeOpen(kRows, kTableScope);
    } else if (kTableSections.count(name)) {
      closeOpen(kTableSections, kTableScope);
    } else if (kOptions.count(name)) {
      closeOpen(kOptions, kOptionScope);
    }
    if (kClosingParagraph.count(name)) closeOpen(kParagraphs, kButtonScope);
    if (kHeadings.count(name) && !open_.empty() && kHeadings.count(open_.back().name)) closeTop();
  }

  // Closes the nearest open element of these kinds, and all open within it, unless an element
  // of scope comes first.
  void closeOpen(const Names& kinds, const Names& scope) {
    for (size_t i = open_.size(); i-- > 0;) {
      if (kinds.count(open_[i].name)) {
        while (open_.size() > i) closeTop();
        return;
      }
      if (scope.count(open_[i].name)) return;
    }
  }

  // Returns true when a cell starts in a table with no open row: a browser implies one.
  bool rowMissing() const {
    for (size_t i = open_.size(); i-- > 0;) {
      const std::string_view name = open_[i].name;
      if (name == "tr") return false;
      if (name == "table" || kTableSections.count(name)) return true;
      if (kTableScope.count(name)) return false;
    }
    return false;
  }

  // Opens an element; returns its serial.
  uint64_t open(std::string_view name, const xmlChar** attributes) {
    const Mode mode = this->mode();
    Open element{std::string(name), ++serial_, Role::kInline, mode};
    if (mode == Mode::kBook) {
      begin(element, attributes);
    } else {
      // Only a row's own cells count; the rest within it is dropped.
      if (mode == Mode::kRow && kCells.count(name)) {
        element.role = Role::kCell;
        element.inside = Mode::kCaptured;
        capture_ = &cells_.emplace_back();
      } else if (mode == Mode::kRow) {
        element.inside = Mode::kDropped;
      }
      seen(attributes);
    }
    open_.push_back(std::move(element));
    return serial_;
  }

  // Starts an element in the book.
  void begin(Open& element, const xmlChar** attributes) {
    const std::string_view name = element.name;
    if (kSkipped.count(name)) {
      element.role = Role::kSkipped;
      element.inside = Mode::kDropped;
    } else if (!inNotes_ && isNote(attributes)) {
      element.role = Role::kNotes;
      inNotes_ = true;
      out_.beginNotes();
    } else if (isNoteReference(attributes)) {
      element.role = Role::kNoteRef;
      element.inside = Mode::kCaptured;
      noteLabel_.clear();
      capture_ = &noteLabel_;
    } else if (kHeadings.count(name)) {
      element.role = Role::kTitle;
      out_.beginTitle();
    } else if (name == "br") {
      out_.lineBreak();
    } else if (name == "hr") {
      out_.blankLine();
    } else if (name == "img" || name == "svg") {
      // The image is the element's text.
      seen(attributes);
      out_.image(attribute(attributes, "alt"));
      if (name == "svg") element.inside = Mode::kDropped;
      return;
    } else if (name == "tr") {
      element.role = Role::kRow;
      element.inside = Mode::kRow;
      cells_.clear();
    } else if (name == "pre") {
      element.role = Role::kPre;
      out_.endLine();
      ++pre_;
    } else if (kBlocks.count(name) || name == "table") {
      element.role = Role::kBlock;
      out_.endLine();
    }
    seen(attributes);
  }

  void closeTop() {
    const Role role = open_.back().role;
    open_.pop_back();
    switch (role) {
      case Role::kNotes:
        out_.endNotes();
        inNotes_ = false;
        break;
      case Role::kNoteRef:
        capture_ = nullptr;
        out_.text(noteMark(noteLabel_));
        break;
      case Role::kTitle:
        out_.endTitle();
        break;
      case Role::kPre:
        --pre_;
        out_.endLine();
        break;
      case Role::kBlock:
        out_.endLine();
        break;
      case Role::kRow:
        out_.tableRow(cells_);
        cells_.clear();
        break;
      case Role::kCell:
        capture_ = nullptr;
        break;
      case Role::kInline:
      case Role::kSkipped:
        break;
    }
  }

  void seen(const xmlChar** attributes) {
    if (!hooks_.idSeen) return;
    const std::string_view id = attribute(attributes, "id");
    if (!id.empty()) hooks_.idSeen(id);
  }

  BookTextBuilder& out_;
  const HtmlHooks& hooks_;
  std::vector<Open> open_;
  std::vector<uint64_t> parsed_;  // the serials of what libxml2 holds open, in its order
  uint64_t serial_ = 0;
  bool inNotes_ = false;
  int pre_ = 0;
  std::string* capture_ = nullptr;  // where captured text goes: a cell, or noteLabel_
  std::string noteLabel_;
  std::vector<std::string> cells_;  // the open row's
};

// An error libxml2 reported.
struct Reported {
  int code = 0;
  int line = 0;  // 0 when it named none
  std::string message;
};

struct ContextFree {
  void operator()(xmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};
using Context = std::unique_ptr<xmlParserCtxt, ContextFree>;

// Sends what libxml2 reports outside a parser context (memory it could not have) to handler,
// and prints nothing, for as long as it lives: the handlers are each thread's own.
class ErrorRoute {
 public:
  ErrorRoute(void* data, xmlStructuredErrorFunc handler)
      : structured_(xmlStructuredError),
        structuredData_(xmlStructuredErrorContext),
        generic_(xmlGenericError),
        genericData_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(data, handler);
    xmlSetGenericErrorFunc(nullptr, ignore);
  }
  ~ErrorRoute() {
    xmlSetStructuredErrorFunc(structuredData_, structured_);
    xmlSetGenericErrorFunc(genericData_, generic_);
  }
  ErrorRoute(const ErrorRoute&) = delete;
  ErrorRoute& operator=(const ErrorRoute&) = delete;

 private:
  static void ignore(void*, const char*, ...) {}
  xmlStructuredErrorFunc structured_;
  void* structuredData_;
  xmlGenericErrorFunc generic_;
  void* genericData_;
};

// libxml2's HTML push parser with no tree: the elements and text go to an HtmlText as they are
// read. Where libxml2 stops after the document's end and a browser reads on, a new parser
// reads the rest.
class PushParser {
 public:
  PushParser(HtmlText& text, const std::string& where)
      : text_(text), where_(where), route_(this, onError) {
    xmlInitParser();
    begin();
  }

  // Parses the next piece of the document, whole UTF-8 characters; last ends it. Throws
  // DocumentFault when the parse stops, and what the text threw.
  void parse(std::string_view utf8, bool last) {
    if (!utf8.empty() || last)
      htmlParseChunk(context_.get(), utf8.data(), static_cast<int>(utf8.size()), last ? 1 : 0);
    check(last);
  }

  // The fault of bytes that gave no element at all.
  DocumentFault empty() const {
    std::string message = "повреждённый HTML" + in(where_);
    if (first_.line > 0) message += ", строка " + std::to_string(first_.line);
    if (!first_.message.empty()) message += ": " + first_.message;
    return DocumentFault(message);
  }

 private:
  static const htmlSAXHandler& handlers() {
    static const htmlSAXHandler sax = [] {
      htmlSAXHandler h{};
      h.startElement = onStart;
      h.endElement = onEnd;
      h.characters = onText;
      h.cdataBlock = onText;
      h.ignorableWhitespace = onText;
      h.serror = onError;
      h.initialized = XML_SAX2_MAGIC;
      return h;
    }();
    return sax;
  }

  void begin() {
    context_.reset(htmlCreatePushParserCtxt(const_cast<htmlSAXHandler*>(&handlers()), this, nullptr,
                                            0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!context_) throw std::bad_alloc();
    // The encoding is ours to tell: a meta charset must not switch it.
    htmlCtxtUseOptions(context_.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                           HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                                           HTML_PARSE_IGNORE_ENC);
  }

  void check(bool last) {
    for (;;) {
      if (thrown_) std::rethrow_exception(thrown_);
      xmlParserCtxt* context = context_.get();
      if (stop_.code != 0 || context->disableSAX) throw stopped();
      if (context->instate != XML_PARSER_EOF) return;
      const xmlParserInput* input = context->input;
      const bool left = input->cur < input->end;
      const bool read = input->consumed > 0 || input->cur > input->base;
      // libxml2 stops at what follows the end of the document, a browser reads it on.
      if (left && read && (last || context->errNo == XML_ERR_DOCUMENT_END)) {
        restart(last);
        continue;
      }
      // What it leaves at the very end is a tag never finished.
      if (last) return;
      throw stopped();
    }
  }

  // Reads what the parser left with a new one, as a browser reads what follows the end.
  void restart(bool last) {
    const xmlParserInput* input = context_->input;
    const std::string left(reinterpret_cast<const char*>(input->cur),
                           static_cast<size_t>(input->end - input->cur));
    lineBase_ += input->line - 1;
    text_.closeAll();
    begin();
    htmlParseChunk(context_.get(), left.data(), static_cast<int>(left.size()), last ? 1 : 0);
  }

  DocumentFault stopped() const {
    const int line = stop_.line > 0 ? stop_.line : lineBase_ + context_->input->line;
    const std::string place = in(where_) + ", строка " + std::to_string(line);
    const std::string detail = stop_.message.empty() ? "" : ": " + stop_.message;
    if (stop_.code == XML_ERR_NO_MEMORY)
      return DocumentFault("не хватило памяти, чтобы дочитать HTML" + place + detail);
    return DocumentFault("повреждённый HTML" + place + detail);
  }

  void note(const xmlError* error) {
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    Reported reported{error->code, error->line > 0 ? lineBase_ + error->line : 0,
                      error->message != nullptr ? error->message : ""};
    while (!reported.message.empty() &&
           (reported.message.back() == '\n' || reported.message.back() == ' '))
      reported.message.pop_back();
    if (first_.code == 0) first_ = reported;
    // Past a fatal error libxml2 reads no further; past an encoding error it would read on in
    // Latin-1.
    if (stop_.code == 0 &&
        (error->level == XML_ERR_FATAL || error->code == XML_ERR_INVALID_ENCODING))
      stop_ = std::move(reported);
  }

  // Runs a handler's work: what it throws waits for the parse to return, which stops here.
  template <class Work>
  void handle(Work&& work) {
    if (thrown_) return;
    try {
      work();
    } catch (...) {
      thrown_ = std::current_exception();
      xmlStopParser(context_.get());
    }
  }

  // Closes what libxml2 dropped with no end: its elements are those it holds, pending aside.
  void catchUp(int pending) {
    text_.endTo(static_cast<size_t>(std::max(context_->nameNr - pending, 0)));
  }

  // Takes the closed elements right below the one just opened off libxml2's stack too: it then
  // holds the page as a browser does, and its stack never grows with ends it does not imply.
  void forget(size_t closed) {
    xmlParserCtxt* context = context_.get();
    const auto depth = static_cast<size_t>(context->nameNr);
    if (closed == 0 || closed >= depth || text_.parsedDepth() != depth || context->record_info)
      return;
    const xmlChar** names = context->nameTab;
    names[depth - 1 - closed] = names[depth - 1];
    for (size_t i = depth - closed; i < depth; ++i) names[i] = nullptr;
    context->nameNr = static_cast<int>(depth - closed);
    context->name = names[depth - 1 - closed];
    text_.forget(closed);
  }

  static PushParser& of(void* data) { return *static_cast<PushParser*>(data); }
  static void onStart(void* data, const xmlChar* name, const xmlChar** attributes) {
    PushParser& parser = of(data);
    parser.handle([&] {
      parser.catchUp(1);
      parser.forget(parser.text_.start(localName(name), attributes));
    });
  }
  static void onEnd(void* data, const xmlChar*) {
    PushParser& parser = of(data);
    parser.handle([&] {
      parser.catchUp(0);
      parser.text_.end();
    });
  }
  static void onText(void* data, const xmlChar* text, int length) {
    PushParser& parser = of(data);
    parser.handle([&] {
      parser.catchUp(0);
      parser.text_.text({reinterpret_cast<const char*>(text), static_cast<size_t>(length)});
    });
  }
  static void onError(void* data, xmlErrorPtr error) {
    PushParser& parser = of(data);
    parser.handle([&] { parser.note(error); });
  }

  HtmlText& text_;
  const std::string& where_;
  ErrorRoute route_;
  Context context_;
  int lineBase_ = 0;  // the lines before the current parser's first
  Reported first_;    // the first error, for bytes that give no element
  Reported stop_;     // the error that stopped the parse
  std::exception_ptr thrown_;
};

// Drops U+0000 as a browser drops it from text: to libxml2 it ends a tag early, and the tag's
// element is then left with no end.
void dropNuls(std::string& utf8) {
  utf8.erase(std::remove(utf8.begin(), utf8.end(), '\0'), utf8.end());
}

}  // namespace

void readHtml(ByteSource& source, const std::string& where, BookTextBuilder& out,
              const HtmlHooks& hooks) {
  std::string head;
  const std::unique_ptr<TextDecoder> decoder = chooseDecoder(source, head);
  HtmlText text(out, hooks);
  PushParser parser(text, where);
  std::string utf8;
  decoder->feed(head, utf8);
  head = std::string();
  std::vector<char> piece(kReadBytes);
  for (;;) {
    dropNuls(utf8);
    parser.parse(utf8, false);
    const size_t n = source.read(piece.data(), piece.size());
    if (n == 0) break;
    utf8.clear();
    decoder->feed({piece.data(), n}, utf8);
  }
  utf8.clear();
  decoder->finish(utf8);
  dropNuls(utf8);
  parser.parse(utf8, true);
  if (!text.finish()) throw parser.empty();
}
