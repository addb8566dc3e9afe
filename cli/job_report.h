#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "cli/console_run_ui.h"
#include "run/run.h"

// What a book made in a process of its own tells the batch over a pipe: reports of a kind byte
// and a text, each ended by a NUL, which no path or message holds.
enum class ReportKind : char {
  Stage = 'S',    // the stage under way
  Percent = 'P',  // the bar's percent, as decimal text
  Lines = 'L',    // the book's last lines, each ended by a newline
};

struct Report {
  ReportKind kind;
  std::string text;
};

// Gathers the bytes read from a book's pipe and hands out its reports whole.
class ReportReader {
 public:
  // Adds n bytes as read.
  void take(const char* bytes, size_t n) { pending_.append(bytes, n); }
  // Returns the next whole report, if one has come.
  std::optional<Report> next();

 private:
  std::string pending_;
};

// The screen of a book made in a process of its own: the lines the command line's screen would
// print, and the bar's stage and percent, sent as reports on the pipe fd.
class ReportingRunUi : public RunUi {
 public:
  // Reports the book made from source, named as the user gave it, as options say. A quiet one
  // reports only refusals and failures.
  ReportingRunUi(int fd, std::string source, std::string givenName, ConsoleOptions options);

  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  // Returns the source given on the command line.
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showEnd(const RunEnd& end) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

  // Returns true once the run has said the book is made.
  bool made() const { return screen_.made(); }
  // Names the book's folder and its jars' sizes as the run of state finds them.
  void follow(const RunState& state) { screen_.follow(state); }

 private:
  void send(ReportKind kind, const std::string& text);
  void sendLines();

  int fd_;
  bool quiet_;
  int percent_ = -1;
  std::ostringstream lines_;
  ConsoleRunUi screen_;  // prints into lines_, never a bar
};
