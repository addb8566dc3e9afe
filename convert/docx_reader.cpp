#include "docx_reader.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "xml_document.h"

namespace {

constexpr const char* kDocument = "word/document.xml";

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

// The paragraph styles that make titles: "heading N", "Title", or any with an outline level.
std::set<std::string> titleStyles(ZipMembers& zip) {
  std::set<std::string> styles = {"Title"};
  for (int i = 1; i <= 9; ++i) styles.insert("Heading" + std::to_string(i));
  const std::string name = "word/styles.xml";
  if (!zip.has(name)) return styles;
  const XmlDocument doc = parseXml(zip.read(name), name);
  forEachChild(xmlDocGetRootElement(doc.get()), [&](const xmlNode* style) {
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
  DocxReader(ZipMembers& zip, BookTextBuilder& out) : zip_(zip), out_(out) {}

  void read() {
    titles_ = titleStyles(zip_);
    const XmlDocument doc = parseXml(zip_.read(kDocument), kDocument);
    const xmlNode* body = child(xmlDocGetRootElement(doc.get()), "body");
    if (body != nullptr) blocks(body);
    notes("word/footnotes.xml", "footnote", footnotes_);
    notes("word/endnotes.xml", "endnote", endnotes_);
  }

 private:
  void blocks(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) {
      const std::string_view name = localName(c);
      if (name == "p") {
        paragraph(c);
      } else if (name == "tbl") {
        table(c);
      } else if (name == "sdt" || name == "sdtContent" || name == "customXml" || name == "ins") {
        blocks(c);
      }
    });
  }

  void paragraph(const xmlNode* node) {
    const xmlNode* properties = child(node, "pPr");
    const xmlNode* style = properties != nullptr ? child(properties, "pStyle") : nullptr;
    const bool title = !inNote_ && ((style != nullptr && titles_.count(attribute(style, "val"))) ||
                                    hasOutlineLevel(properties));
    out_.endLine();
    if (title) out_.beginTitle();
    if (!label_.empty()) {
      out_.text(label_ + " ");
      label_.clear();
    }
    runs(node);
    if (title) out_.endTitle();
    out_.endLine();
  }

  void runs(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* c) {
      const std::string_view name = localName(c);
      if (name == "t") {
        out_.text(textWithin(c));
      } else if (name == "tab") {
        out_.text(" ");
      } else if (name == "br" || name == "cr") {
        out_.lineBreak();
      } else if (name == "noBreakHyphen") {
        out_.text("-");
      } else if (name == "drawing" || name == "pict" || name == "object") {
        out_.image();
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

  void reference(const xmlNode* node, std::vector<std::pair<std::string, int>>& list) {
    list.emplace_back(attribute(node, "id"), ++marks_);
    out_.text(noteMark(std::to_string(marks_)));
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
      out_.tableRow(cells);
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

  // The referenced notes of part, in the order of their marks.
  void notes(const std::string& part, std::string_view element,
             const std::vector<std::pair<std::string, int>>& referenced) {
    if (referenced.empty() || !zip_.has(part)) return;
    const XmlDocument doc = parseXml(zip_.read(part), part);
    std::map<std::string, const xmlNode*> byId;
    forEachChild(xmlDocGetRootElement(doc.get()), [&](const xmlNode* note) {
      if (isElement(note, element)) byId[attribute(note, "id")] = note;
    });
    inNote_ = true;
    for (const auto& [id, mark] : referenced) {
      const auto found = byId.find(id);
      if (found == byId.end()) continue;
      out_.beginNotes();
      label_ = noteMark(std::to_string(mark));
      blocks(found->second);
      out_.endNotes();
    }
    inNote_ = false;
    label_.clear();
  }

  ZipMembers& zip_;
  BookTextBuilder& out_;
  std::set<std::string> titles_;
  std::vector<std::pair<std::string, int>> footnotes_;  // id and mark, as referenced
  std::vector<std::pair<std::string, int>> endnotes_;
  int marks_ = 0;
  bool inNote_ = false;
  std::string label_;  // a note's mark, due before its first line
};

}  // namespace

void readDocx(ZipMembers& zip, BookTextBuilder& out) { DocxReader(zip, out).read(); }
