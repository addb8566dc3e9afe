#pragma once

#include <filesystem>

#include "frmSplashUnit.h"
#include "run.h"

// The run's screen on Qt: it owns the status window, and gives the file dialog and every box
// that window as parent, so the window manager keeps them above it.
class QtRunUi : public RunUi {
 public:
  // Shows the status window; needs the QApplication.
  explicit QtRunUi(std::filesystem::path program);

  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

 private:
  std::filesystem::path program_;  // named in the error box
  TfrmSplash frmSplash;
};
