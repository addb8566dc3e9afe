#pragma once

#include "run.h"

// The run's screen on Qt: the status window, a Qt file dialog and Qt message boxes.
class QtRunUi : public RunUi {
 public:
  void setProgressRange(int minimum, int maximum) override;
  void setStageText(const std::string& text) override;
  void repaint() override;
  void setPosition(int position) override;
  int position() const override;
  int maximum() const override;
  std::string chooseFile(const std::filesystem::path& folder) override;
  void showMessage(const std::string& text, const std::string& caption) override;
};

// Shows the box for an error that ended the run: kind, program file, step, then the message.
void showErrorBox(const std::string& kind, const std::filesystem::path& program, int step,
                  const std::string& message);
