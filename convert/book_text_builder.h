#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converted_text.h"

// Builds a book's text line by line from a document's structure, with the titles for its
// contents. Takes UTF-8; whitespace runs become one space, soft hyphens and invisible
// characters are dropped.
class BookTextBuilder {
 public:
  // Makes room for a book of about this many bytes of UTF-8, so that the text is not copied
  // as it grows.
  void reserve(size_t bytes) {
    main_.bytes.reserve(bytes);
    main_.bytes1251.reserve(bytes);
  }
  // Appends text to the current line.
  void text(std::string_view utf8);
  // Ends the current line: a paragraph, or one line of a poem. An empty line is not written.
  void endLine();
  // A line break inside a paragraph: ends the line, and a second one in a row leaves a blank.
  void lineBreak();
  // Puts one blank line before whatever comes next; never two in a row, none at the start.
  void blankLine();
  // Starts a title: its lines stand between blank lines, and together form one contents entry.
  void beginTitle();
  void endTitle();
  // A table row as a line of its own: the cells' texts, the empty ones left out, between bars.
  void tableRow(const std::vector<std::string>& cells);
  // An image: "[рисунок]" when it stands on a line alone, else its alt text in the line.
  void image(std::string_view alt = {});
  // Sends what follows to the notes, which end the book under a heading of their own, until
  // endNotes(). Titles among the notes are no contents entries.
  void beginNotes();
  void endNotes();
  // Appends a part of the book built by a builder of its own from the first call on, as if its
  // calls had been made here. Both end their lines first: a part starts and ends a line.
  void append(BookTextBuilder&& part);
  // Returns true when the current line has nothing in it yet.
  bool lineEmpty() const { return line_.empty() && !image_; }
  // Returns true when the document gave any visible character; images alone give none.
  bool hasText() const { return hasText_; }
  // Returns utf8 as one line of the book has it: whitespace runs as one space, trimmed.
  static std::string normalised(std::string_view utf8);
  // Returns the book: the text and its contents, in Windows-1251 when every character fits.
  BookText finish();
  // Appends a part built by a builder of its own to the notes, as if its calls had been made
  // between beginNotes() and endNotes(): a note read where it stands, sent to the notes in the
  // order of the marks. Its titles are no contents entries.
  void appendNotes(BookTextBuilder&& part);

 private:
  // The text goes both in UTF-8 and, while every character fits, in Windows-1251: which of
  // the two the book takes is known only at its end.
  struct Stream {
    std::string bytes;
    std::string bytes1251;
    bool blank = false;         // a blank line is due before the next line
    bool leadingBlank = false;  // one was due before the first line, which had none before it
  };
  struct Title {
    size_t offset;      // in main_.bytes
    size_t offset1251;  // in main_.bytes1251
    std::string text;
  };
  void writeLine();
  // Appends a part's stream to one of this builder's; returns where the part's bytes start.
  std::pair<size_t, size_t> appendStream(Stream& to, Stream& part, bool fits);
  // Readies the line for a visible character: the space due before it, or an image's alt text.
  void beginVisible();
  // Appends utf8 to the line's Windows-1251 bytes, or finds that the book does not fit.
  void append1251(std::string_view utf8);
  // A character Windows-1251 has not: the book is UTF-8, its Windows-1251 bytes are dropped.
  void noLongerFits();
  Stream& stream() { return inNotes_ ? notes_ : main_; }

  Stream main_;
  Stream notes_;
  bool inNotes_ = false;
  std::string line_;
  std::string line1251_;  // line_ in Windows-1251, while fits_
  std::string run1251_;   // room for a run's Windows-1251 bytes
  bool fits_ = true;      // every character so far has its Windows-1251 byte
  long capitals_ = 0;     // capital Cyrillic letters so far, less the small ones
  bool hasText_ = false;
  bool space_ = false;  // a space is due before the next visible character
  bool image_ = false;  // an image opened the line, which has no text yet
  std::string imageAlt_;
  int titleDepth_ = 0;
  bool titleOpen_ = false;  // the title being read has its entry in titles_
  std::vector<Title> titles_;
};

// Returns a note's mark as the book shows it, at the reference and before the note: "[1]".
std::string noteMark(std::string_view label);
