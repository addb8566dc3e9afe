#include "whole_run.h"

#include <chrono>
#include <stdexcept>

#include "run.h"

namespace {

// Answers the dialog with the book and keeps the last message; draws nothing, so the time is
// the conversion's own.
class QuietUi : public RunUi {
 public:
  explicit QuietUi(std::string book) : book_(std::move(book)) {}
  void setProgressRange(int, int maximum) override { maximum_ = maximum; }
  void setStageText(const std::string&) override {}
  void repaint() override {}
  void setPosition(int position) override { position_ = position; }
  int position() const override { return position_; }
  int maximum() const override { return maximum_; }
  std::string chooseFile(const std::filesystem::path&) override { return book_; }
  void showMessage(const std::string& text, const std::string&) override { message = text; }

  std::string message;

 private:
  std::string book_;
  int position_ = 0;
  int maximum_ = 100;
};

}  // namespace

double timeWholeRun(const std::filesystem::path& programFolder, const std::filesystem::path& book) {
  auto start = std::chrono::steady_clock::now();
  RunState state;
  state.programFolder = programFolder;
  QuietUi ui(book.string());
  runConversion(ui, state);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (ui.message != texts::kDone) throw std::runtime_error("the run ended with: " + ui.message);
  return took.count();
}
