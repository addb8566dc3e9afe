#pragma once

// While this lives, Qt failing to reach a screen ends the program with a message of ours on
// standard error and exit code 1, instead of Qt's abort. Hold it while QApplication starts;
// option names the way the program was started ("--window", or "" for the dialog).
class NoScreenExit {
 public:
  explicit NoScreenExit(const char* option);
  ~NoScreenExit();
  NoScreenExit(const NoScreenExit&) = delete;
  NoScreenExit& operator=(const NoScreenExit&) = delete;
};
