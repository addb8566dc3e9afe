#pragma once

#include <string>

// How one book's turn in the window ended.
struct WindowBook {
  int code = 0;       // the exit code of its last run
  bool made = false;  // the book was made
};

// Makes one book in the window: of the file the dialog gives, or of source when it is not empty,
// which the user typed as typed. In the volumes the settings keep, if any. Whatever the user asks
// in the run's last box, the book there replaced or the book made again in volumes, is run in
// turn, until they ask nothing more.
WindowBook makeBookInWindow(const std::string& source = "", const std::string& typed = "");
