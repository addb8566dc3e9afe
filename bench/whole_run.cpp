#include "whole_run.h"

#include <chrono>
#include <stdexcept>

#include "run/run.h"

namespace {

// Answers the dialog with the book and keeps the last message; draws nothing, so the time is
// the conversion's own.
class QuietUi : public RunUi {
 public:
  explicit QuietUi(std::string book) : book_(std::move(book)) {}
  void showStage(const std::string&) override {}
  void showPosition(int) override {}
  std::string chooseSource(const std::filesystem::path&) override { return book_; }
  void showMessage(Message shown) override { message = shown; }
  void showFailure(const std::string&, int, const std::string&) override {}

  // Starts as something other than Done, so a run that shows no message counts as failed.
  Message message = Message::NoSource;

 private:
  std::string book_;
};

}  // namespace

double timeWholeRun(const std::filesystem::path& programFolder, const std::filesystem::path& book) {
  auto start = std::chrono::steady_clock::now();
  RunState state;
  state.programFolder = programFolder;
  QuietUi ui(book.string());
  runConversion(ui, state);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (ui.message != Message::Done)
    throw std::runtime_error(std::string("the run ended with: ") + messageText(ui.message).text);
  return took.count();
}
