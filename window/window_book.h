#pragma once

#include <string>

class StatusScreen;

// How one book's turn in the window ended.
struct WindowBook {
  int code = 0;       // the exit code of its last run
  bool made = false;  // the book was made
};

// Makes one book in a status window of screen, on the calling thread, which is not screen's: of
// the file the dialog gives, or of source when it is not empty, which the user typed as typed. In
// the volumes the settings keep, if any. Whatever the user asks in the run's last box, the book
// there replaced or the book made again in volumes, is run in turn, until they ask nothing more.
WindowBook makeBookInWindow(StatusScreen& screen, const std::string& source = "",
                            const std::string& typed = "");
