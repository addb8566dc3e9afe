#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "run/run.h"
#include "run/typed_paths.h"

// How the command line's screen speaks.
struct ConsoleOptions {
  bool quiet = false;    // only refusals and failures are shown
  bool verbose = false;  // a failure names its kind and step, as the error box does
  bool force = false;    // --force was given: M2 has no need to suggest it
  TypedPaths paths;      // the paths the user typed, to name paths as they did
  // Why the book comes in volumes when the settings say so ("не больше 300 КБ, как задано в
  // …"); empty when they do not.
  std::string volumesNote;
};

// The run's screen for the command line: no window, only lines on a stream (standard error).
// On a terminal a bar per book is redrawn in place; otherwise each book gets one line at its end.
class ConsoleRunUi : public RunUi {
 public:
  // Reports the book made from source, named as the user gave it. width is the terminal's width
  // in columns, or 0 when out is no terminal.
  ConsoleRunUi(std::string source, std::string givenName, std::ostream& out, int width,
               ConsoleOptions options = {});

  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  // Returns the source given on the command line; the folder does not matter.
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showEnd(const RunEnd& end) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

  // Names the book's folder and each jar's size as the run of state finds them, so that they
  // are worked out once, by the run.
  void follow(const RunState& state) { state_ = &state; }

  // Returns true once the run has said the book is made.
  bool made() const { return made_; }

 private:
  void drawBar();
  void finishLine(const std::string& line);
  std::string madeLine() const;
  std::string existsLine(const RunEnd& end) const;
  std::string shownFolder() const;

  std::string source_;
  std::string givenName_;
  std::ostream& out_;
  int width_;
  ConsoleOptions options_;
  std::string stage_;
  int percent_ = -1;
  bool barShown_ = false;
  bool made_ = false;
  const RunState* state_ = nullptr;
};

// Returns the bar of a book at percent, named as the user gave it, in stage.
std::string barLine(int percent, const std::string& givenName, const std::string& stage);

// Returns what the line of a book made says of its jars: ", jar 1234 байт" for one, and for
// volumes their count and each one's size.
std::string jarSizesText(const std::vector<int64_t>& sizes);

// Returns the line that ends a batch: how many of the given books were made.
std::string summaryLine(int made, int given);

// Returns text cut to at most columns characters, never inside a UTF-8 sequence.
std::string cutToColumns(const std::string& text, int columns);
