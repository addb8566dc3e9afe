// A run stopped by SIGTERM, SIGINT or SIGHUP takes back everything it wrote before it ends; once
// the book is in place there is nothing to take back, and the run ends as made.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "fake_run_ui.h"
#include "run/run.h"
#include "run/signals.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A screen that sends the process a signal when the run shows a chosen stage or position.
class SignallingUi : public FakeRunUi {
 public:
  SignallingUi(std::string choice, std::string stage, int position, int signal)
      : FakeRunUi(std::move(choice)),
        stage_(std::move(stage)),
        position_(position),
        signal_(signal) {}
  void showStage(const std::string& text) override {
    FakeRunUi::showStage(text);
    if (text == stage_) raise(signal_);
  }
  void showPosition(int position) override {
    FakeRunUi::showPosition(position);
    if (position == position_) raise(signal_);
  }

 private:
  std::string stage_;
  int position_;
  int signal_;
};

TEST(RunSignal, AStoppedRunLeavesNothing) {
  struct Case {
    const char* when;
    std::string stage;
    int position;
    int signal;
    bool made = false;     // the book was in place when it came
    bool outMade = false;  // the folder of books is made, and stays for other starts
  };
  const Case cases[] = {
      {"before anything is written: at once", texts::kConnecting, -1, SIGTERM},
      {"while cutting", "", 50, SIGTERM},
      {"with the folders made, before packing", texts::kWriting, -1, SIGINT, false, true},
      {"after packing", "", 170, SIGHUP, false, true},
      {"while deleting the temporaries", texts::kDeleting, -1, SIGTERM, true},
  };
  // A small book's chunks lie in the work folder itself, a large one's in folders of their own.
  for (size_t size : {size_t{200000}, size_t{300 * 15360 + 5}})
    for (const Case& c : cases) {
      SCOPED_TRACE(size);
      TestFolder folder;
      fs::path program = folder.path() / "program";
      fs::create_directories(program);
      writeTemplate(program / "Fobrent.jar");
      writeBytes(folder.path() / "war.txt", sampleBytes(size));
      const std::function<bool(int)> ended =
          c.made ? std::function<bool(int)>(testing::ExitedWithCode(0))
                 : testing::KilledBySignal(c.signal);
      EXPECT_EXIT(
          {
            installSignalHandling();
            SignallingUi ui((folder.path() / "war.txt").string(), c.stage, c.position, c.signal);
            RunState state;
            state.programFolder = program;
            const RunEnd end = runConversion(ui, state);
            // Made, and the signal kept to end the program once it has said so.
            _exit(end.message == Message::Done && signalAfterBook() == c.signal ? 0 : 3);
          },
          ended, "")
          << c.when;
      std::set<std::string> left;
      for (auto& item : fs::recursive_directory_iterator(program))
        left.insert(fs::relative(item.path(), program).string());
      if (c.made)
        EXPECT_EQ(left,
                  (std::set<std::string>{"Fobrent.jar", "out", "out/war.txt",
                                         "out/war.txt/war.txt.jar", "out/war.txt/war.txt.jad"}))
            << "a book already in place stays: " << c.when;
      else if (c.outMade)
        EXPECT_EQ(left, (std::set<std::string>{"Fobrent.jar", "out"})) << c.when;
      else
        EXPECT_EQ(left, std::set<std::string>{"Fobrent.jar"}) << c.when;
    }
}

}  // namespace
