#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "run/run.h"

class StatusScreen;

// The run's screen on Qt, for a run on a thread of its own: it opens a status window on screen
// for its life, and turns what the run says into texts and boxes for the GUI thread to show,
// each made from the run's state here and handed over whole. The file dialog and every box have
// that window as parent, so the window manager keeps them above it.
class QtRunUi : public RunUi {
 public:
  // Shows a status window on screen, which must outlive this; program is named in the error box.
  QtRunUi(StatusScreen& screen, std::filesystem::path program);
  ~QtRunUi() override;
  QtRunUi(const QtRunUi&) = delete;
  QtRunUi& operator=(const QtRunUi&) = delete;

  // Shows the run of state from now on, which must outlive its run: its book's folder and jars.
  void follow(const RunState& state) { state_ = &state; }

  // Queued to the window, which shows them as soon as the GUI thread takes them, in their order.
  void showStage(const std::string& text) override;
  void showPosition(int position) override;
  // Opens the dialog in the folder of the last book taken, or in folder the first time.
  std::string chooseSource(const std::filesystem::path& folder) override;
  void showMessage(Message message) override;
  void showEnd(const RunEnd& end) override;
  void showFailure(const std::string& kind, int step, const std::string& text) override;

  // Returns true once the final box has said the book is made.
  bool made() const { return made_; }
  // Returns what the user asked in the last box, once: the book made again, replacing the one
  // there, in volumes of at most the size returned (0 for one jar); none when they asked nothing.
  std::optional<int64_t> takeAgain();

 private:
  void showRefusal(const RunEnd& end);
  void showExists(const RunEnd& end);
  void showFinal();
  void askVolumes();

  StatusScreen& screen_;
  std::filesystem::path program_;  // named in the error box
  const RunState* state_ = nullptr;
  bool made_ = false;
  std::optional<int64_t> again_;
};
