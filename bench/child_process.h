#pragma once

#include <string>
#include <vector>

// How one child process went.
struct ChildRun {
  double seconds = 0;      // wall time from start to exit
  long peakKb = 0;         // the child's largest resident set, in KB
  bool succeeded = false;  // exited with status 0
  std::string output;      // what it wrote to its standard output
};

// Runs argv[0] (looked up in PATH) with argv, collecting its standard output, waits for it and
// returns how it went.
// Throws std::runtime_error when it cannot be started.
ChildRun runChild(const std::vector<std::string>& argv);
