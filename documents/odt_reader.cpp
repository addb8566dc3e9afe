#include "documents/odt_reader.h"

#include <set>
#include <string>
#include <vector>

#include "documents/xml_document.h"

namespace {

constexpr const char* kContent = "content.xml";

const std::set<std::string_view> kSkipped = {
    "tracked-changes",    "annotation",   "table-of-content", "alphabetical-index",
    "illustration-index", "bibliography", "sequence-decls",   "user-index",
    "note-citation",      "forms",        "soft-page-break"};

// Parts of the document that hold no text of its own.
const std::set<std::string_view> kAside = {"meta", "styles", "automatic-styles", "font-face-decls",
                                           "scripts"};

// The elements read whole: a paragraph or heading with the notes in it, a row of a table.
// Whatever else holds them (the body, sections, lists, tables) is entered child by child.
const std::set<std::string_view> kWhole = {"h",          "p",     "s",    "tab",
                                           "line-break", "image", "note", "table-row"};

class OdtReader {
 public:
  explicit OdtReader(BookTextBuilder& out) : out_(&out) {}

  // Reads the document's text with each note where it stands, then sends the notes after it.
  void read(XmlStream& xml) {
    walkXmlStream(xml, take, [this](const xmlNode* node) { visit(node); });
    for (BookTextBuilder& note : notes_) out_->appendNotes(std::move(note));
    notes_.clear();
  }

 private:
  static XmlTake take(const xmlNode* node, int) {
    if (node->type == XML_TEXT_NODE || node->type == XML_ENTITY_REF_NODE) return XmlTake::kWhole;
    const std::string_view name = localName(node);
    if (name.empty() || kSkipped.count(name) || kAside.count(name)) return XmlTake::kSkip;
    return kWhole.count(name) ? XmlTake::kWhole : XmlTake::kChildren;
  }

  void walk(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) { visit(c); });
  }

  void visit(const xmlNode* c) {
    if (c->type == XML_TEXT_NODE) {
      if (c->content != nullptr) out_->text(reinterpret_cast<const char*>(c->content));
      return;
    }
    const std::string_view name = localName(c);
    if (name.empty() || kSkipped.count(name) || kAside.count(name)) return;
    if (name == "h") {
      out_->beginTitle();
      walk(c);
      out_->endTitle();
    } else if (name == "p") {
      out_->endLine();
      if (!label_.empty()) {
        out_->text(label_ + " ");
        label_.clear();
      }
      walk(c);
      out_->endLine();
    } else if (name == "s" || name == "tab") {
      out_->text(" ");
    } else if (name == "line-break") {
      out_->lineBreak();
    } else if (name == "image") {
      out_->image();
    } else if (name == "note") {
      note(c);
    } else if (name == "table-row") {
      row(c);
    } else {
      walk(c);
    }
  }

  // A note's citation stays in the text; its body is read at once, before its tree is freed,
  // into a part for the notes, led by the citation.
  void note(const xmlNode* node) {
    std::string mark;
    const xmlNode* body = nullptr;
    forEachChild(node, [&](const xmlNode* c) {
      if (isElement(c, "note-citation")) mark = noteMark(textWithin(c));
      if (isElement(c, "note-body")) body = c;
    });
    out_->text(mark);
    if (body == nullptr) return;
    const size_t at = notes_.size();
    notes_.emplace_back();
    BookTextBuilder text;
    BookTextBuilder* const outer = out_;
    const std::string outerLabel = std::move(label_);
    out_ = &text;
    label_ = mark;
    walk(body);
    if (!label_.empty()) text.text(label_);
    out_ = outer;
    label_ = outerLabel;
    notes_[at] = std::move(text);
  }

  // A table row as one line, its cells between bars.
  void row(const xmlNode* node) {
    std::vector<std::string> cells;
    forEachChild(node, [&](const xmlNode* cell) {
      if (!isElement(cell, "table-cell")) return;
      std::string text;
      forEachChild(cell, [&](const xmlNode* p) { text += textWithin(p) + " "; });
      cells.push_back(text);
    });
    out_->tableRow(cells);
  }

  BookTextBuilder* out_;                // the book, or the note being read
  std::vector<BookTextBuilder> notes_;  // the notes' texts, in text order
  std::string label_;                   // a note's mark, due before its first line
};

}  // namespace

void readOdt(ZipMembers& zip, BookTextBuilder& out) {
  const std::unique_ptr<ByteSource> source = zip.open(kContent);
  OdtReader reader(out);
  readXmlStream(*source, zip.size(kContent), kContent, [&](XmlStream& xml) { reader.read(xml); });
}
