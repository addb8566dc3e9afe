#pragma once

#include <filesystem>

#include "frmSplashUnit.h"
#include "run.h"

// The run's screen on Qt: it owns the status window, and gives the file dialog and every box
// that window as parent, so the window manager keeps them above it.
class QtRunUi : public RunUi {
 public:
  // Shows the status window for the run of state, which must outlive this; needs the
  // QApplication.
  QtRunUi(std::filesystem::path program, const RunState& state);

  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  // Opens the dialog in the folder of the last book taken, or in folder the first time.
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

  // Returns true once the final box has said the book is made.
  bool made() const { return made_; }

 private:
  void showFinal();

  std::filesystem::path program_;  // named in the error box
  const RunState& state_;          // where the book goes, for the final box
  TfrmSplash frmSplash;
  bool made_ = false;
};
