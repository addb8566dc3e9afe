#pragma once

// While this lives, Qt failing to reach a screen ends the program with a message of ours on
// standard error and exit code 1, instead of Qt's abort. Hold it while QApplication starts.
class NoScreenExit {
 public:
  NoScreenExit();
  ~NoScreenExit();
  NoScreenExit(const NoScreenExit&) = delete;
  NoScreenExit& operator=(const NoScreenExit&) = delete;
};
