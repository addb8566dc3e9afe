#pragma once

#include <libxml/xmlstring.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/book_text_builder.h"
#include "documents/html_reader.h"

// Returns the element's name without a namespace prefix.
std::string_view localName(const xmlChar* name);

// The book's text from the elements libxml2 opens and closes, as a browser would hold them: the
// ends a browser implies and libxml2 does not are implied here, over a stack of its own.
class HtmlText {
 public:
  HtmlText(BookTextBuilder& out, const HtmlHooks& hooks);

  // libxml2 opened an element. Returns how many of the elements libxml2 holds open right below
  // it were closed before it, as a browser closes them.
  size_t start(std::string_view name, const xmlChar** attributes);
  // libxml2 closed the element it opened last, and what was implied within it.
  void end();
  // libxml2 holds depth elements open: the ones it dropped without a word are closed.
  void endTo(size_t depth);
  // Forgets the count elements below the one libxml2 opened last, which libxml2 forgets too.
  void forget(size_t count);
  // Returns how many elements libxml2 holds open, as the reader counts them.
  size_t parsedDepth() const;
  void text(std::string_view text);
  // Closes everything open: the parser that opened it reads no further.
  void closeAll();
  // Ends the document; returns false when it gave no element at all.
  bool finish();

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

  Mode mode() const;
  // Closes what a browser closes before name starts: an open dd or dt before another, an li
  // before another, a cell, row or table section before the next, a p before a block, and a
  // heading right before another.
  void closeImplied(std::string_view name);
  // Closes the nearest open element of these kinds, and all open within it, unless an element
  // of scope comes first.
  void closeOpen(const std::set<std::string_view>& kinds, const std::set<std::string_view>& scope);
  // Returns true when a cell starts in a table with no open row: a browser implies one.
  bool rowMissing() const;
  // Returns the lowest of open_ that an implied end is looked for at.
  size_t searchedFrom() const;
  // Returns true when an element of one of these kinds is open.
  bool anyOpen(const std::set<std::string_view>& kinds) const;
  // Opens an element; returns its serial.
  uint64_t open(std::string_view name, const xmlChar** attributes);
  // Starts an element in the book.
  void begin(Open& element, const xmlChar** attributes);
  void closeTop();
  void seen(const xmlChar** attributes);

  BookTextBuilder& out_;
  const HtmlHooks& hooks_;
  std::vector<Open> open_;
  // How many of open_ bear each name, for the names open: with none of a kind open, the stack is
  // not searched for it, or deep markup would cost time in the square of its depth.
  std::unordered_map<std::string, size_t> openNames_;
  std::vector<uint64_t> parsed_;  // the serials of what libxml2 holds open, in its order
  uint64_t serial_ = 0;
  bool inNotes_ = false;
  int pre_ = 0;
  std::string* capture_ = nullptr;  // where captured text goes: a cell, or noteLabel_
  std::string noteLabel_;
  std::vector<std::string> cells_;  // the open row's
};
