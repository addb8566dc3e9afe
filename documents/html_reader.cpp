#include "documents/html_reader.h"

#include <libxml/HTMLparser.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_fault.h"
#include "documents/html_encoding.h"
#include "documents/html_text.h"
#include "documents/text_encoding.h"

namespace {

// The bytes read from the source at a time.
constexpr size_t kReadBytes = 64 * 1024;

std::string in(const std::string& where) { return where.empty() ? "" : " в «" + where + "»"; }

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
  const std::unique_ptr<TextDecoder> decoder = chooseHtmlDecoder(source, head);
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
