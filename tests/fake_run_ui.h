#pragma once

#include <string>
#include <vector>

#include "run.h"

// A screen that records what the run shows and answers the dialog with a fixed choice.
class FakeRunUi : public RunUi {
 public:
  struct Stage {
    std::string text;
    int position;  // the bar's position when the stage text was painted
    bool operator==(const Stage&) const = default;
  };
  struct Message {
    std::string text;
    std::string caption;
    int position;
    bool operator==(const Message&) const = default;
  };

  explicit FakeRunUi(std::string choice) : choice_(std::move(choice)) {}

  void setProgressRange(int minimum, int maximum) override {
    minimum_ = minimum;
    maximum_ = maximum;
  }
  void setStageText(const std::string& text) override { text_ = text; }
  void repaint() override { stages.push_back({text_, position_}); }
  void setPosition(int position) override {
    positions.push_back(position);
    position_ = position;
  }
  int position() const override { return position_; }
  int maximum() const override { return maximum_; }
  std::string chooseFile(const std::filesystem::path& folder) override {
    dialogFolder = folder;
    return choice_;
  }
  void showMessage(const std::string& text, const std::string& caption) override {
    messages.push_back({text, caption, position_});
  }

  std::vector<Stage> stages;
  std::vector<int> positions;
  std::vector<Message> messages;
  std::filesystem::path dialogFolder;
  int minimum_ = -1;

 private:
  std::string choice_;
  std::string text_ = "Состояние";
  int position_ = 0;
  int maximum_ = 100;
};
