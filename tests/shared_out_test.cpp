// The folder of books is shared by every start: one that fails never takes it back, so another
// about to put its book there finds it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "fs/run_error.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

// Both ends of a wait between two runs.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A run that, once at stage, lets reached open and waits for go before it goes on.
class PausingUi : public FakeRunUi {
 public:
  PausingUi(const fs::path& source, std::string stage, Gate& reached, Gate& go)
      : FakeRunUi(source.string()), stage_(std::move(stage)), reached_(reached), go_(go) {}
  void showStage(const std::string& text) override {
    FakeRunUi::showStage(text);
    if (text != stage_) return;
    reached_.open();
    go_.pass();
  }

 private:
  std::string stage_;
  Gate& reached_;
  Gate& go_;
};

// A run that fails as a full disk would once it has made the folder of books, while another
// start, working beside it, is about to put its book there.
class FailingUi : public FakeRunUi {
 public:
  FailingUi(const fs::path& source, std::function<void()> meanwhile)
      : FakeRunUi(source.string()), meanwhile_(std::move(meanwhile)) {}
  void showStage(const std::string& text) override {
    FakeRunUi::showStage(text);
    if (text == texts::kWriting) {
      meanwhile_();
      throw RunError("FileWriteError", "Не удалось записать файл", ENOSPC);
    }
  }

 private:
  std::function<void()> meanwhile_;
};

using SharedOut = RunFixture;

TEST_F(SharedOut, AFailedRunLeavesTheFolderOfBooksToTheStartsBesideIt) {
  writeBytes(folder.path() / "books" / "war.txt", sampleBytes(40000));
  writeBytes(folder.path() / "books" / "peace.txt", sampleBytes(30000));
  Gate reached, go;
  RunState other;
  other.programFolder = program;
  std::string otherError;
  std::thread beside;
  FailingUi ui(folder.path() / "books" / "war.txt", [&] {
    beside = std::thread([&] {
      PausingUi pausing(folder.path() / "books" / "peace.txt", texts::kForming, reached, go);
      try {
        runConversion(pausing, other);
      } catch (const RunError& e) {
        otherError = e.kind() + ": " + e.what();
      }
    });
    reached.pass();
  });
  EXPECT_EQ(convert(ui), "FileWriteError: Не удалось записать файл");
  EXPECT_TRUE(fs::is_directory(program / "out")) << "kept for the start beside it";
  go.open();
  beside.join();
  EXPECT_EQ(otherError, "");
  EXPECT_EQ(namesIn(program / "out" / "peace.txt"),
            (std::set<std::string>{"peace.txt.jar", "peace.txt.jad"}));
  EXPECT_EQ(namesIn(program / "out"), std::set<std::string>{"peace.txt"});
}

}  // namespace
