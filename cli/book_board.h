#pragma once

#include <ostream>
#include <string>
#include <vector>

// The screen of a batch that makes several books at once: each book's last lines as it ends
// and, on a terminal, one bar per running book below them, all redrawn in place.
class BookBoard {
 public:
  // Draws on out; width is the terminal's width in columns, or 0 when out is none: then only
  // the lines are printed.
  BookBoard(std::ostream& out, int width);

  // A book, named as the user gave it, has started; returns the slot that names it here.
  int start(const std::string& givenName);
  // Shows the stage of the book in slot.
  void showStage(int slot, const std::string& text);
  // Shows the percent of the book in slot; its bar appears with the first one.
  void showPercent(int slot, int percent);
  // Prints lines, each ended by a newline, above the bars.
  void print(const std::string& lines);
  // The book in slot has ended: its bar goes.
  void finish(int slot);

 private:
  struct Bar {
    int slot;
    std::string name;
    std::string stage;
    int percent = -1;
  };
  Bar* find(int slot);
  void redraw(const std::string& lines);

  std::ostream& out_;
  int width_;
  std::vector<Bar> bars_;  // in the order the books started
  int nextSlot_ = 0;
  int drawn_ = 0;  // bar lines on screen, the cursor on the line below them
};
