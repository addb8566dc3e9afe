#pragma once

#include <filesystem>
#include <string>

#include "run/run.h"
#include "run/typed_paths.h"

// Returns path made absolute against the folder the program was started in, so that it names
// the same file wherever it is used. An empty path, or one that cannot be made absolute, is
// returned as it is.
std::filesystem::path absoluteFromStart(const std::string& path);

// The run's screen for a source given before the start: screen shows everything, and the
// choice of source is the given file, so no dialog is asked. A refusal names the file as the
// user typed it.
class GivenSourceUi : public RunUi {
 public:
  // Shows the run of source on screen, which must outlive this; typed is how the user named it,
  // or "" when they chose it in the dialog and need not be told which it was.
  GivenSourceUi(RunUi& screen, std::string source, std::string typed = "");

  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  // Returns the given source; the folder does not matter.
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showEnd(const RunEnd& end) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

 private:
  RunUi& screen_;
  std::string source_;
  std::string typed_;
  TypedPaths paths_;
};
