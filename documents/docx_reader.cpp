#include "documents/docx_reader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "documents/xml_document.h"

namespace {

constexpr const char* kDocument = "word/document.xml";
constexpr std::string_view kRule = "* * *";

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Returns the child element of this name, or null.
const xmlNode* child(const xmlNode* node, std::string_view name) {
  const xmlNode* found = nullptr;
  forEachChild(node, [&](const xmlNode* c) {
    if (found == nullptr && isElement(c, name)) found = c;
  });
  return found;
}

bool hasOutlineLevel(const xmlNode* properties) {
  const xmlNode* level = properties != nullptr ? child(properties, "outlineLvl") : nullptr;
  if (level == nullptr) return false;
  const std::string value = attribute(level, "val");
  return !value.empty() && value[0] >= '0' && value[0] <= '8';
}

// Returns true when a picture is a horizontal rule: Word draws one as a shape marked hr="t".
bool isRule(const xmlNode* node) {
  bool rule = false;
  forEachChild(node, [&](const xmlNode* c) {
    if (rule || c->type != XML_ELEMENT_NODE) return;
    const std::string hr = attribute(c, "hr");
    rule = hr == "t" || hr == "true" || isRule(c);
  });
  return rule;
}

// Reads member name of zip as a stream, each element at depth visited whole: a large member is
// never held as a tree.
template <class Visit>
void readElements(ZipMembers& zip, const std::string& name, int depth, Visit&& visit) {
  const std::unique_ptr<ByteSource> source = zip.open(name);
  readXmlStream(*source, zip.size(name), name, [&](XmlStream& xml) {
    walkXmlStream(
        xml,
        [&](const xmlNode* node, int at) {
          if (at == depth) return XmlTake::kWhole;
          return at < depth && node->type == XML_ELEMENT_NODE ? XmlTake::kChildren : XmlTake::kSkip;
        },
        visit);
  });
}

// The paragraph styles that make titles: "heading N", "Title", or any with an outline level.
std::set<std::string> titleStyles(ZipMembers& zip) {
  std::set<std::string> styles = {"Title"};
  for (int i = 1; i <= 9; ++i) styles.insert("Heading" + std::to_string(i));
  const std::string name = "word/styles.xml";
  if (!zip.has(name)) return styles;
  readElements(zip, name, 1, [&](const xmlNode* style) {
    if (!isElement(style, "style") || attribute(style, "type") != "paragraph") return;
    const xmlNode* nameNode = child(style, "name");
    const std::string styleName = lowered(nameNode != nullptr ? attribute(nameNode, "val") : "");
    if (styleName.starts_with("heading") || styleName == "title" ||
        hasOutlineLevel(child(style, "pPr")))
      styles.insert(attribute(style, "styleId"));
  });
  return styles;
}

class DocxReader {
 public:
  DocxReader(ZipMembers& zip, BookTextBuilder& out) : zip_(zip), out_(&out) {}

  void read() {
    titles_ = titleStyles(zip_);
    const std::unique_ptr<ByteSource> source = zip_.open(kDocument);
    readXmlStream(*source, zip_.size(kDocument), kDocument, [this](XmlStream& xml) {
      int bodies = 0;
      walkXmlStream(
          xml, [&](const xmlNode* node, int depth) { return take(node, depth, bodies); },
          [this](const xmlNode* node) { block(node); });
    });
    notes("word/footnotes.xml", "footnote", footnotes_);
    notes("word/endnotes.xml", "endnote", endnotes_);
    for (auto& [mark, part] : notes_) out_->appendNotes(std::move(part));
  }

 private:
  // How the document is walked: into its first body, whose blocks that hold blocks are entered,
  // each paragraph and table taken whole.
  static XmlTake take(const xmlNode* node, int depth, int& bodies) {
    const std::string_view name = localName(node);
    if (depth == 0) return name.empty() ? XmlTake::kSkip : XmlTake::kChildren;
    if (depth == 1) return name == "body" && ++bodies == 1 ? XmlTake::kChildren : XmlTake::kSkip;
    if (name == "sdt" || name == "sdtContent" || name == "customXml" || name == "ins")
      return XmlTake::kChildren;
    return XmlTake::kWhole;
  }

  void blocks(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) { block(c); });
  }

  void block(const xmlNode* node) {
    const std::string_view name = localName(node);
    if (name == "p") {
      paragraph(node);
    } else if (name == "tbl") {
      table(node);
    } else if (name == "sdt" || name == "sdtContent" || name == "customXml" || name == "ins") {
      blocks(node);
    }
  }

  void paragraph(const xmlNode* node) {
    const xmlNode* properties = child(node, "pPr");
    const xmlNode* style = properties != nullptr ? child(properties, "pStyle") : nullptr;
    const bool title = !inNote_ && ((style != nullptr && titles_.count(attribute(style, "val"))) ||
                                    hasOutlineLevel(properties));
    out_->endLine();
    if (title) out_->beginTitle();
    if (!label_.empty()) {
      out_->text(label_ + " ");
      label_.clear();
    }
    runs(node);
    if (title) out_->endTitle();
    out_->endLine();
  }

  void runs(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) {
      const std::string_view name = localName(c);
      if (name == "t") {
        out_->text(textWithin(c));
      } else if (name == "tab") {
        out_->text(" ");
      } else if (name == "br" || name == "cr") {
        out_->lineBreak();
      } else if (name == "noBreakHyphen") {
        out_->text("-");
      } else if ((name == "drawing" || name == "pict") && isRule(c)) {
        out_->endLine();
        out_->text(kRule);
        out_->endLine();
      } else if (name == "drawing" || name == "pict" || name == "object") {
        out_->image();
      } else if (name == "footnoteReference") {
        reference(c, footnotes_);
      } else if (name == "endnoteReference") {
        reference(c, endnotes_);
      } else if (name == "r" || name == "hyperlink" || name == "ins" || name == "smartTag" ||
                 name == "fldSimple" || name == "sdt" || name == "sdtContent" ||
                 name == "customXml" || name == "moveTo") {
        runs(c);
      }
    });
  }

  // A note referred to again keeps its first mark: read once, never once a reference, which a
  // few bytes of references would make gigabytes of notes.
  void reference(const xmlNode* node, std::map<std::string, int>& referenced) {
    const auto [at, added] = referenced.try_emplace(attribute(node, "id"), marks_ + 1);
    if (added) ++marks_;
    out_->text(noteMark(std::to_string(at->second)));
  }

  // Each row a line, its cells between bars.
  void table(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* row) {
      if (!isElement(row, "tr")) return;
      std::vector<std::string> cells;
      forEachChild(row, [&](const xmlNode* cell) {
        if (!isElement(cell, "tc")) return;
        std::string text;
        forEachChild(cell, [&](const xmlNode* p) {
          if (isElement(p, "p")) text += cellText(p) + " ";
        });
        cells.push_back(text);
      });
      out_->tableRow(cells);
    });
  }

  std::string cellText(const xmlNode* node) {
    std::string text;
    forEachChild(node, [&](const xmlNode* c) {
      if (isElement(c, "t")) {
        text += textWithin(c);
      } else if (isElement(c, "tab") || isElement(c, "br")) {
        text += " ";
      } else if (isElement(c, "r") || isElement(c, "hyperlink") || isElement(c, "ins")) {
        text += cellText(c);
      }
    });
    return text;
  }

  // Reads the referenced notes of part, one at a time, each into a part of the notes of its own.
  void notes(const std::string& part, std::string_view element,
             const std::map<std::string, int>& referenced) {
    if (referenced.empty() || !zip_.has(part)) return;
    readElements(zip_, part, 1, [&](const xmlNode* note) {
      if (!isElement(note, element)) return;
      const auto at = referenced.find(attribute(note, "id"));
      if (at != referenced.end()) notes_.insert_or_assign(at->second, noteText(note, at->second));
    });
  }

  BookTextBuilder noteText(const xmlNode* note, int mark) {
    BookTextBuilder text;
    BookTextBuilder* const book = out_;
    out_ = &text;
    inNote_ = true;
    label_ = noteMark(std::to_string(mark));
    blocks(note);
    inNote_ = false;
    label_.clear();
    out_ = book;
    return text;
  }

  ZipMembers& zip_;
  BookTextBuilder* out_;  // the book, or the note being read
  std::set<std::string> titles_;
  std::map<std::string, int> footnotes_;  // id and mark, as first referenced
  std::map<std::string, int> endnotes_;
  std::map<int, BookTextBuilder> notes_;  // each referenced note's text by its mark
  int marks_ = 0;
  bool inNote_ = false;
  std::string label_;  // a note's mark, due before its first line
};

}  // namespace

void readDocx(ZipMembers& zip, BookTextBuilder& out) { DocxReader(zip, out).read(); }
