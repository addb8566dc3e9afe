#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/converted_text.h"

class ThreadPool;

// Builds a book's text line by line from a document's structure, with the titles for its
// contents. Takes UTF-8; whitespace runs become one space, soft hyphens and invisible
// characters are dropped.
class BookTextBuilder {
 public:
  // Makes room for a book of about this many bytes of UTF-8, so that the text is not copied
  // (and held twice) as it grows. Room never written costs address space, not memory; a book
  // is smaller than 2 GiB.
  void reserve(size_t bytes) { main_.bytes.reserve(std::min(bytes, size_t{2} << 30)); }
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
  // Makes title an entry of the contents at the start of the next line of the book, as a
  // package's own navigation names its places. Once any is given the contents are these alone,
  // the notes' heading after them: the titles in the text are no entries then.
  void contentsTitle(std::string_view utf8);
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
  // Returns the book: the text and its contents, in Windows-1251 when every character fits,
  // turned so on as many threads of pool, the caller's among them (of a pool of its own when
  // pool is null).
  BookText finish(unsigned threads = 0, ThreadPool* pool = nullptr);
  // Appends a part built by a builder of its own to the notes, as if its calls had been made
  // between beginNotes() and endNotes(): a note read where it stands, sent to the notes in the
  // order of the marks. Its titles are no contents entries.
  void appendNotes(BookTextBuilder&& part);

 private:
  // The text is kept in UTF-8 alone; whether every character has its Windows-1251 byte is
  // followed as it comes, and the book is turned into that code page in place at its end.
  struct Stream {
    std::string bytes;
    bool blank = false;         // a blank line is due before the next line
    bool leadingBlank = false;  // one was due before the first line, which had none before it
  };
  struct Title {
    size_t offset;  // in main_.bytes
    std::string text;
  };
  void writeLine();
  // Gives the pending titles their place: offset in main_.
  void placePendingTitles(size_t offset);
  // Appends a part's stream to one of this builder's; returns where the part's bytes start.
  size_t appendStream(Stream& to, Stream& part);
  // Readies the line for a visible character: the space due before it, or an image's alt text.
  void beginVisible();
  // Follows utf8's characters: whether they fit Windows-1251, and their capital letters.
  void follow(std::string_view utf8);
  // Turns the text into Windows-1251 where it stands, every character known to fit, and the
  // titles' offsets with it, on threads threads of pool, the caller's among them.
  void toWindows1251InPlace(unsigned threads, ThreadPool* pool);
  Stream& stream() { return inNotes_ ? notes_ : main_; }

  Stream main_;
  Stream notes_;
  bool inNotes_ = false;
  std::string line_;
  bool fits_ = true;   // every character so far has its Windows-1251 byte
  long capitals_ = 0;  // capital Cyrillic letters so far, less the small ones
  bool hasText_ = false;
  bool space_ = false;  // a space is due before the next visible character
  bool image_ = false;  // an image opened the line, which has no text yet
  std::string imageAlt_;
  int titleDepth_ = 0;
  bool titleOpen_ = false;  // the title being read has its entry in titles_
  std::vector<Title> titles_;
  std::vector<std::string> pendingTitles_;  // given, waiting for the next line of the book
  std::vector<Title> givenTitles_;
};

// Returns a note's mark as the book shows it, at the reference and before the note: "[1]".
std::string noteMark(std::string_view label);
