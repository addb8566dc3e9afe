/*
 * Walks the parsed content.xml depth first and turns its elements into builder calls, in two
 * passes. The first writes the text; at each note it writes the mark and queues the note's body.
 * The second walks the queued bodies between beginNotes and endNotes. The queue holds bare
 * pointers into the XML tree, so the document must outlive the read, as doc does in readOdt.
 */
#include "odt_reader.h"

#include <set>
#include <string>
#include <vector>

#include "xml_document.h"

namespace {

constexpr const char* kContent = "content.xml";

const std::set<std::string_view> kSkipped = {
    "tracked-changes",    "annotation",   "table-of-content", "alphabetical-index",
    "illustration-index", "bibliography", "sequence-decls",   "user-index",
    "note-citation",      "forms",        "soft-page-break"};

class OdtReader {
 public:
  explicit OdtReader(BookTextBuilder& out) : out_(out) {}

  void read(const xmlDoc* doc) {
    walk(xmlDocGetRootElement(doc));
    // Notes are read after the text, each led by its citation.
    for (size_t i = 0; i < notes_.size(); ++i) {
      out_.beginNotes();
      label_ = notes_[i].first;
      // May queue further notes found in this body; the loop goes by index and current size, so
      // they are reached in a later round.
      walk(notes_[i].second);
      // A body without a paragraph has not used its mark, so it is written here and cannot pass to
      // the next note.
      if (!label_.empty()) out_.text(label_);
      label_.clear();
      out_.endNotes();
    }
  }

 private:
  void walk(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) {
      if (c->type == XML_TEXT_NODE) {
        if (c->content != nullptr) out_.text(reinterpret_cast<const char*>(c->content));
        return;
      }
      const std::string_view name = localName(c);
      if (name.empty() || kSkipped.count(name)) return;
      if (name == "h") {
        out_.beginTitle();
        walk(c);
        out_.endTitle();
      } else if (name == "p") {
        out_.endLine();
        if (!label_.empty()) {
          out_.text(label_ + " ");
          // Cleared before the walk so that only the note's first paragraph carries the mark.
          label_.clear();
        }
        walk(c);
        out_.endLine();
      } else if (name == "s" || name == "tab") {
        out_.text(" ");
      } else if (name == "line-break") {
        out_.lineBreak();
      } else if (name == "image") {
        out_.image();
      } else if (name == "note") {
        note(c);
      } else if (name == "table-row") {
        row(c);
      } else if (name == "meta" || name == "styles" || name == "automatic-styles" ||
                 name == "font-face-decls" || name == "scripts") {
        return;
      } else {
        // Lists, sections, tables and frames have no output of their own; only what they hold
        // counts.
        walk(c);
      }
    });
  }

  // A note's citation stays in the text; its body goes to the notes.
  void note(const xmlNode* node) {
    std::string mark;
    const xmlNode* body = nullptr;
    forEachChild(node, [&](const xmlNode* c) {
      if (isElement(c, "note-citation")) mark = noteMark(textWithin(c));
      if (isElement(c, "note-body")) body = c;
    });
    out_.text(mark);
    if (body != nullptr) notes_.emplace_back(mark, body);
  }

  // A table row as one line, its cells between bars.
  void row(const xmlNode* node) {
    std::vector<std::string> cells;
    forEachChild(node, [&](const xmlNode* cell) {
      if (!isElement(cell, "table-cell")) return;
      std::string text;
      // The space keeps a cell's paragraphs apart: the texts "one" and "two" are joined as "one
      // two ".
      forEachChild(cell, [&](const xmlNode* p) { text += textWithin(p) + " "; });
      cells.push_back(text);
    });
    out_.tableRow(cells);
  }

  BookTextBuilder& out_;
  std::vector<std::pair<std::string, const xmlNode*>> notes_;  // mark and body, in text order
  std::string label_;  // a note's mark, due before its first line
};

}  // namespace

void readOdt(ZipMembers& zip, BookTextBuilder& out) {
  const XmlDocument doc = parseXml(zip.read(kContent), kContent);
  OdtReader(out).read(doc.get());
}
