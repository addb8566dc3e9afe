#pragma once

#include <string>
#include <vector>

#include "run/run.h"

// A screen that records what the run shows and answers the dialog with a fixed choice.
class FakeRunUi : public RunUi {
 public:
  struct Stage {
    std::string text;
    int position;  // the bar's position when the stage text was shown
    bool operator==(const Stage&) const = default;
  };
  struct Message {
    std::string text;
    std::string caption;
    int position;
    bool operator==(const Message&) const = default;
  };
  struct Failure {
    std::string kind;
    int step;
    std::string text;
    bool operator==(const Failure&) const = default;
  };

  explicit FakeRunUi(std::string choice) : choice_(std::move(choice)) {}

  void showStage(const std::string& text) override { stages.push_back({text, position_}); }
  void showPosition(int position) override {
    positions.push_back(position);
    position_ = position;
  }
  std::string chooseSource(const std::filesystem::path& folder) override {
    dialogFolder = folder;
    return choice_;
  }
  void showMessage(::Message message) override { showEnd(RunEnd{message}); }
  void showEnd(const RunEnd& end) override {
    MessageText shown = messageText(end.message);
    messages.push_back({shown.text, shown.caption, position_});
    ends.push_back(end);
  }
  void showFailure(const std::string& kind, int step, const std::string& text) override {
    failures.push_back({kind, step, text});
  }

  std::vector<Stage> stages;
  std::vector<int> positions;
  std::vector<Message> messages;
  std::vector<RunEnd> ends;  // each message as the run ended with it
  std::vector<Failure> failures;
  std::filesystem::path dialogFolder;

 private:
  std::string choice_;
  int position_ = 0;
};
