#include "documents/fb2_reader.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/document_fault.h"
#include "documents/fb2_fragments.h"
#include "documents/xml_document.h"

namespace {

// The elements of a paragraph's text; straight in a section, a citation or a poem, as tools
// write them, they run into a line of their own.
const std::set<std::string_view> kInline = {"strong",        "emphasis", "style", "a",
                                            "strikethrough", "sub",      "sup",   "code"};

// Returns true for text with something besides whitespace in it.
bool hasText(const xmlNode* node) {
  if (node->content == nullptr) return false;
  for (const char* c = reinterpret_cast<const char*>(node->content); *c != '\0'; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') return true;
  return false;
}

// Returns true for a paragraph's text, or an element of it, standing among blocks.
bool isInline(const xmlNode* node) {
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) return true;
  return node->type == XML_ELEMENT_NODE && kInline.count(localName(node)) > 0;
}

// Returns true for a node that goes to the book: a block, or inline content with text in it.
bool counts(const xmlNode* node) {
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) return hasText(node);
  return node->type == XML_ELEMENT_NODE;
}

class Fb2Reader {
 public:
  explicit Fb2Reader(BookTextBuilder& out) : out_(out) {}

  void body(const xmlNode* node) {
    beginBody(node);
    forEachChild(node, [this](const xmlNode* child) { bodyChild(child); });
    endBody();
  }

  // A body read child by child: node with its attributes, then each child whole.
  void beginBody(const xmlNode* node) {
    const std::string name = attribute(node, "name");
    notes_ = name == "notes" || name == "comments";
    out_.endLine();
    if (notes_) out_.beginNotes();
  }

  void bodyChild(const xmlNode* child) {
    // The notes' heading is the book's own.
    if (notes_ && isElement(child, "title")) {
      out_.endLine();
      return;
    }
    content(child);
  }

  void endBody() {
    out_.endLine();
    if (notes_) out_.endNotes();
    notes_ = false;
  }

 private:
  // A child of a block that holds blocks: inline content runs on the current line, which any
  // other element ends.
  void content(const xmlNode* node) {
    if (isInline(node)) {
      inlineContent(node);
    } else if (node->type == XML_ELEMENT_NODE) {
      out_.endLine();
      block(node);
    }
  }

  void block(const xmlNode* node) {
    const std::string_view name = localName(node);
    if (name == "section") {
      section(node);
    } else if (name == "annotation") {
      forEachChild(node, [this](const xmlNode* child) { content(child); });
      out_.endLine();
    } else if (name == "title") {
      out_.beginTitle();
      lines(node);
      out_.endTitle();
    } else if (name == "p") {
      paragraph(node);
    } else if (name == "v" || name == "text-author" || name == "date") {
      paragraph(node);
    } else if (name == "subtitle") {
      out_.blankLine();
      paragraph(node);
      out_.blankLine();
    } else if (name == "empty-line") {
      out_.blankLine();
    } else if (name == "image") {
      out_.endLine();
      out_.image();
      out_.endLine();
    } else if (name == "poem" || name == "epigraph" || name == "cite" || name == "stanza") {
      out_.blankLine();
      forEachChild(node, [this](const xmlNode* child) {
        // A poem's or stanza's title is its own, no chapter of the book.
        if (isElement(child, "title")) {
          out_.blankLine();
          lines(child);
          out_.blankLine();
        } else {
          content(child);
        }
      });
      out_.blankLine();
    } else if (name == "table") {
      table(node);
    }
  }

  void section(const xmlNode* node) {
    if (notes_) {
      label_.clear();
      forEachChild(node, [this](const xmlNode* child) {
        if (isElement(child, "title")) label_ = noteMark(textWithin(child));
      });
    }
    forEachChild(node, [this](const xmlNode* child) {
      if (notes_ && isElement(child, "title")) {
        out_.endLine();
        return;
      }
      content(child);
    });
    out_.endLine();
    if (!label_.empty()) {
      out_.text(label_);
      out_.endLine();
      label_.clear();
    }
  }

  // The paragraphs of a title, each a line of it.
  void lines(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* child) {
      if (isElement(child, "p")) paragraph(child);
    });
  }

  void paragraph(const xmlNode* node) {
    out_.endLine();
    if (!label_.empty()) {
      out_.text(label_ + " ");
      label_.clear();
    }
    inlines(node);
    out_.endLine();
  }

  // Inline content among blocks, on the line that the content before it started; a note's
  // mark leads the first line of the note.
  void inlineContent(const xmlNode* node) {
    if (!label_.empty() && out_.lineEmpty()) {
      if (!counts(node)) return;
      out_.text(label_ + " ");
      label_.clear();
    }
    inlineNode(node);
  }

  void inlines(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* child) { inlineNode(child); });
  }

  void inlineNode(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content != nullptr) out_.text(reinterpret_cast<const char*>(node->content));
    } else if (isElement(node, "a") && attribute(node, "type") == "note") {
      out_.text(noteMark(textWithin(node)));
    } else if (isElement(node, "image")) {
      out_.image(attribute(node, "alt"));
    } else if (node->type == XML_ELEMENT_NODE) {
      inlines(node);
    }
  }

  // Each row a line, its cells between bars.
  void table(const xmlNode* node) {
    forEachChild(node, [this](const xmlNode* row) {
      if (!isElement(row, "tr")) return;
      std::vector<std::string> cells;
      forEachChild(row, [&](const xmlNode* cell) {
        if (cell->type == XML_ELEMENT_NODE) cells.push_back(textWithin(cell));
      });
      out_.tableRow(cells);
    });
  }

  BookTextBuilder& out_;
  bool notes_ = false;
  std::string label_;  // a note's mark, due before its first line
};

// Reads the bodies of the stream at its root element, one child of a body at a time.
void readBodies(XmlStream& xml, BookTextBuilder& out) {
  if (!isElement(xml.node(), "FictionBook"))
    throw DocumentFault("в документе нет книги FictionBook");
  Fb2Reader reader(out);
  bool more = xml.read();
  while (more && xml.depth() >= 1) {
    const xmlNode* child = xml.node();
    if (xml.closing()) {
      more = xml.read();
    } else if (isElement(child, "body")) {
      reader.beginBody(child);
      more = xml.read();
      while (more && xml.depth() >= 2) {
        forEachOf(xml.expand(), [&](const xmlNode* node) { reader.bodyChild(node); });
        more = xml.skip();
      }
      reader.endBody();
    } else if (child->type == XML_ENTITY_REF_NODE) {
      forEachOf(xml.expand(), [&](const xmlNode* node) {
        if (isElement(node, "body")) reader.body(node);
      });
      more = xml.skip();
    } else {
      more = xml.skip();
    }
  }
}

// Returns the one element child of node, or null.
const xmlNode* onlyElement(const xmlNode* node) {
  const xmlNode* found = nullptr;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (found != nullptr) return nullptr;
    found = child;
  }
  return found;
}

// A piece's text, and whether inline content starts and ends its body's content: such content
// runs on in the whole document, on one line with the piece's before or after it.
struct Part {
  BookTextBuilder text;
  bool startsInline = false;
  bool endsInline = false;
};

Part edges(const xmlNode* body) {
  Part part;
  const xmlNode* first = nullptr;
  const xmlNode* last = nullptr;
  forEachChild(body, [&](const xmlNode* child) {
    if (!counts(child)) return;
    if (first == nullptr) first = child;
    last = child;
  });
  part.startsInline = first != nullptr && isInline(first);
  part.endsInline = last != nullptr && isInline(last);
  return part;
}

// Reads the bodies piece by piece, each piece parsed and read into a part of the book of its
// own, and last the skeleton, which holds the rest of the document. Returns false, or throws,
// when any of them is not as in the whole document: then what out has is not the book.
bool readPieces(std::string_view bytes, const Fb2Fragments& fragments, const std::string& where,
                const ParseOptions& options, BookTextBuilder& out) {
  bool lastInline = false;  // the part before ended with inline content, its line open
  struct Piece {
    const Fb2Fragments::Body* body;
    std::string_view run;
  };
  std::vector<Piece> pieces;
  // A body without content is a piece of its own too: its attributes say what body it is.
  for (const Fb2Fragments::Body& body : fragments.bodies) {
    if (body.runs.empty()) pieces.push_back({&body, {}});
    for (std::string_view run : body.runs) pieces.push_back({&body, run});
  }
  const char* encoding = impliedXmlEncoding(bytes);
  // Each part is its piece's text, or none when the piece is not as in the whole document.
  auto read = [&](size_t i) -> std::optional<Part> {
    if (i == pieces.size()) {
      const XmlDocument skeleton = parseXmlPart(fragments.skeleton, encoding, where);
      size_t bodies = 0;
      forEachChild(xmlDocGetRootElement(skeleton.get()), [&](const xmlNode* child) {
        if (isElement(child, "body")) ++bodies;
      });
      if (bodies != fragments.bodies.size()) return std::nullopt;
      return Part{};
    }
    const XmlDocument doc =
        parseXmlPart(fb2Fragment(fragments, *pieces[i].body, pieces[i].run), encoding, where);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    const xmlNode* body = onlyElement(root);
    if (!isElement(root, "FictionBook") || !isElement(body, "body")) return std::nullopt;
    Part part = edges(body);
    part.text.reserve(pieces[i].run.size());
    Fb2Reader(part.text).body(body);
    return part;
  };
  ParseAhead<std::optional<Part>> ahead(pieces.size() + 1, options.pool, options.threads, read);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::optional<Part> part = ahead.next();
    if (!part) return false;
    // A part ends its line, which the whole document would have gone on with.
    if (i > 0 && pieces[i - 1].body == pieces[i].body && lastInline && part->startsInline)
      return false;
    lastInline = part->endsInline;
    out.append(std::move(part->text));
  }
  return ahead.next().has_value();
}

}  // namespace

bool readFb2InPieces(std::string_view bytes, const std::string& where, BookTextBuilder& out,
                     const ParseOptions& options) {
  const auto fragments = findFb2Fragments(bytes, options.pieceBytes);
  if (!fragments) return false;
  BookTextBuilder before = out;
  out.reserve(bytes.size());
  try {
    if (readPieces(bytes, *fragments, where, options, out)) return true;
  } catch (...) {
  }
  out = std::move(before);
  return false;
}

void readFb2(std::string_view bytes, const std::string& where, BookTextBuilder& out,
             const ParseOptions& options) {
  // Pieces pay for the threads only when there are a few of them.
  if (options.threads > 1 && bytes.size() >= 2 * options.pieceBytes &&
      readFb2InPieces(bytes, where, out, options))
    return;
  // A book's text is seldom longer than its FB2.
  out.reserve(bytes.size());
  readXmlStream(bytes, where, [&](XmlStream& xml) {
    bool more = xml.read();
    while (more && xml.node()->type != XML_ELEMENT_NODE) more = xml.skip();
    if (more) readBodies(xml, out);
  });
}
