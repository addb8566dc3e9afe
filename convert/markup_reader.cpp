#include "markup_reader.h"

#include <set>
#include <string>
#include <string_view>

#include "html_reader.h"
#include "xml_document.h"

namespace {

const std::set<std::string_view> kSkipped = {"head",   "script", "style",  "noscript", "template",
                                             "object", "embed",  "iframe", "select",   "button",
                                             "math",   "rt",     "rp"};
const std::set<std::string_view> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};
const std::set<std::string_view> kBlocks = {
    "p",       "div",     "section", "article",  "blockquote", "li",      "dd",     "dt",
    "header",  "footer",  "aside",   "figure",   "figcaption", "address", "center", "main",
    "nav",     "ul",      "ol",      "dl",       "caption",    "body",    "html",   "hgroup",
    "details", "summary", "form",    "fieldset", "legend",     "tbody",   "thead",  "tfoot"};

// Looks for any of tokens among the space-separated words of list: "footnote chapter" is tried as
// "footnote", then as "chapter". Doubled spaces give an empty word, which no set here holds.
bool hasToken(const std::string& list, const std::set<std::string_view>& tokens) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    if (tokens.count(std::string_view(list).substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool isNote(const xmlNode* node) {
  static const std::set<std::string_view> types = {"footnote",  "endnote",  "rearnote", "note",
                                                   "footnotes", "endnotes", "rearnotes"};
  static const std::set<std::string_view> roles = {"doc-footnote", "doc-endnote", "doc-endnotes"};
  return hasToken(attribute(node, "epub:type"), types) || hasToken(attribute(node, "role"), roles);
}

bool isNoteReference(const xmlNode* node) {
  static const std::set<std::string_view> types = {"noteref"};
  static const std::set<std::string_view> roles = {"doc-noteref"};
  return hasToken(attribute(node, "epub:type"), types) || hasToken(attribute(node, "role"), roles);
}

class MarkupReader {
 public:
  explicit MarkupReader(BookTextBuilder& out, const HtmlHooks& hooks = {})
      : out_(out), hooks_(hooks) {}

  void walk(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content != nullptr) text(reinterpret_cast<const char*>(node->content));
      return;
    }
    if (node->type != XML_ELEMENT_NODE) return;
    const std::string_view name = localName(node);
    if (kSkipped.count(name)) return;
    if (hooks_.idSeen) {
      const std::string id = attribute(node, "id");
      if (!id.empty()) hooks_.idSeen(id);
    }
    if (isNote(node) && !inNote_) {
      inNote_ = true;
      out_.beginNotes();
      children(node);
      out_.endNotes();
      inNote_ = false;
    } else if (isNoteReference(node)) {
      out_.text(noteMark(textWithin(node)));
    } else if (kHeadings.count(name)) {
      out_.beginTitle();
      children(node);
      out_.endTitle();
    } else if (name == "br") {
      out_.lineBreak();
    } else if (name == "hr") {
      out_.blankLine();
    } else if (name == "img" || name == "svg") {
      out_.image(attribute(node, "alt"));
    } else if (name == "tr") {
      row(node);
    } else if (name == "pre") {
      out_.endLine();
      ++pre_;
      children(node);
      --pre_;
      out_.endLine();
    } else if (kBlocks.count(name) || name == "table") {
      out_.endLine();
      children(node);
      out_.endLine();
    } else {
      children(node);
    }
  }

  void children(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* child) { walk(child); });
  }

 private:
  void text(std::string_view text) {
    if (pre_ == 0) {
      out_.text(text);
      return;
    }
    // Preformatted text keeps its lines.
    size_t start = 0;
    // For "a\n\nb" this writes a, ends the line, writes an empty text, ends the line again and
    // leaves b to the call after the loop.
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
      out_.text(text.substr(start, end - start));
      out_.endLine();
    }
    out_.text(text.substr(start));
  }

  // A table row as one line, its cells' texts between bars.
  void row(const xmlNode* node) {
    std::vector<std::string> cells;
    // Cells are read by textWithin and not by walk, so headings or images in them make no builder
    // calls of their own.
    forEachChild(node, [&](const xmlNode* cell) {
      if (isElement(cell, "td") || isElement(cell, "th")) cells.push_back(textWithin(cell));
    });
    out_.tableRow(cells);
  }

  BookTextBuilder& out_;
  HtmlHooks hooks_;
  bool inNote_ = false;
  // A count rather than a flag, so that leaving an inner pre keeps the outer one in force.
  int pre_ = 0;
};

}  // namespace

void readMarkup(const xmlDoc* doc, BookTextBuilder& out) {
  MarkupReader reader(out);
  // The top level may hold comments and a doctype beside the root element; walk passes over them.
  for (const xmlNode* node = doc->children; node != nullptr; node = node->next) reader.walk(node);
  out.endLine();
}

void readHtml(ByteSource& source, const std::string& where, BookTextBuilder& out,
              const HtmlHooks& hooks) {
  std::string bytes;
  char buffer[65536];
  for (size_t got; (got = source.read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  const XmlDocument doc = parseHtml(bytes, where);
  MarkupReader reader(out, hooks);
  for (const xmlNode* node = doc->children; node != nullptr; node = node->next) reader.walk(node);
  out.endLine();
}
