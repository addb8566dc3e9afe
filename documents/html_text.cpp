#include "documents/html_text.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// How far down the open elements an implied end is looked for. Deeper markup is broken markup,
// and searching all of it for each start would cost time in the square of its depth.
constexpr size_t kSearchedDepth = 256;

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
const Names kTables = {"table", "tbody", "thead", "tfoot"};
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

}  // namespace

// Returns the element's name without a namespace prefix.
std::string_view localName(const xmlChar* name) {
  const std::string_view full = reinterpret_cast<const char*>(name);
  const size_t colon = full.rfind(':');
  return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

HtmlText::HtmlText(BookTextBuilder& out, const HtmlHooks& hooks) : out_(out), hooks_(hooks) {}

size_t HtmlText::start(std::string_view name, const xmlChar** attributes) {
  closeImplied(name);
  size_t closed = 0;
  while (closed < parsed_.size() &&
         (open_.empty() || parsed_[parsed_.size() - 1 - closed] > open_.back().serial))
    ++closed;
  if (kCells.count(name) && rowMissing()) open("tr", nullptr);
  parsed_.push_back(open(name, attributes));
  return closed;
}

void HtmlText::end() {
  if (parsed_.empty()) return;
  const uint64_t serial = parsed_.back();
  parsed_.pop_back();
  while (!open_.empty() && open_.back().serial >= serial) closeTop();
}

void HtmlText::endTo(size_t depth) {
  while (parsed_.size() > depth) end();
}

void HtmlText::forget(size_t count) {
  const auto top = parsed_.end() - 1;
  parsed_.erase(top - static_cast<std::ptrdiff_t>(count), top);
}

size_t HtmlText::parsedDepth() const { return parsed_.size(); }

void HtmlText::text(std::string_view text) {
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

void HtmlText::closeAll() {
  while (!open_.empty()) closeTop();
  parsed_.clear();
}

bool HtmlText::finish() {
  closeAll();
  out_.endLine();
  return serial_ > 0;
}

HtmlText::Mode HtmlText::mode() const { return open_.empty() ? Mode::kBook : open_.back().inside; }

void HtmlText::closeImplied(std::string_view name) {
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

bool HtmlText::anyOpen(const Names& kinds) const {
  for (const std::string_view kind : kinds)
    if (openNames_.contains(std::string(kind))) return true;
  return false;
}

size_t HtmlText::searchedFrom() const {
  return open_.size() > kSearchedDepth ? open_.size() - kSearchedDepth : 0;
}

void HtmlText::closeOpen(const Names& kinds, const Names& scope) {
  if (!anyOpen(kinds)) return;
  for (size_t i = open_.size(); i-- > searchedFrom();) {
    if (kinds.count(open_[i].name)) {
      while (open_.size() > i) closeTop();
      return;
    }
    if (scope.count(open_[i].name)) return;
  }
}

bool HtmlText::rowMissing() const {
  if (!anyOpen(kTables)) return false;
  for (size_t i = open_.size(); i-- > searchedFrom();) {
    const std::string_view name = open_[i].name;
    if (name == "tr") return false;
    if (name == "table" || kTableSections.count(name)) return true;
    if (kTableScope.count(name)) return false;
  }
  return false;
}

uint64_t HtmlText::open(std::string_view name, const xmlChar** attributes) {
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
  ++openNames_[element.name];
  open_.push_back(std::move(element));
  return serial_;
}

void HtmlText::begin(Open& element, const xmlChar** attributes) {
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

void HtmlText::closeTop() {
  const Role role = open_.back().role;
  // A name none bears any more goes, so the count holds no more names than are open.
  if (const auto found = openNames_.find(open_.back().name); --found->second == 0)
    openNames_.erase(found);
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

void HtmlText::seen(const xmlChar** attributes) {
  if (!hooks_.idSeen) return;
  const std::string_view id = attribute(attributes, "id");
  if (!id.empty()) hooks_.idSeen(id);
}
