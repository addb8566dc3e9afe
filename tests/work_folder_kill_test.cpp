// A run killed at any moment of its work folder's making or removal leaves nothing, or a folder
// the next start's sweep takes; and the sweep never takes one a live run is making.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "call_faults.h"
#include "fs/leftovers.h"
#include "fs/work_folder.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs steps in a child process, as a run; returns how it ended, as waitpid tells.
int inChild(const std::function<void()>& steps) {
  const pid_t child = fork();
  if (child == 0) {
    try {
      steps();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

// Returns the work folders in place.
std::set<std::string> workFoldersIn(const fs::path& place) {
  std::set<std::string> found;
  for (const std::string& name : namesIn(place))
    if (namedLikeWorkFolder(name)) found.insert(name);
  return found;
}

// Sweeps place as the next start does, expecting the one folder a killed run left gone.
void expectSwept(const fs::path& place) {
  ASSERT_EQ(workFoldersIn(place).size(), 1u) << "the killed run left its folder";
  sweepLeftovers(place, place / "source.txt");
  EXPECT_EQ(entriesUnder(place), std::set<std::string>{});
}

TEST(WorkFolderKill, WhileTheMarkerIsWrittenLeavesAFolderTheSweepTakes) {
  TestFolder folder;
  const int status = inChild([&] {
    // No file may grow: the marker's first byte kills the run, as a kill at that moment would.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    setrlimit(RLIMIT_FSIZE, &none);
    signal(SIGXFSZ, SIG_DFL);
    WorkFolder work(folder.path());
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  for (const std::string& name : workFoldersIn(folder.path()))
    EXPECT_FALSE(fs::exists(folder.path() / name / "fobrent.lock"))
        << "no marker short of its text";
  expectSwept(folder.path());
}

TEST(WorkFolderKill, WhileTheFolderIsRemovedLeavesAFolderTheSweepTakes) {
  // Each of the folder's entries in turn is the one the kill meets.
  for (const char* at : {"0", "size", "replacing", "b.1.jar", "book"}) {
    SCOPED_TRACE(at);
    TestFolder folder;
    const int status = inChild([&] {
      WorkFolder work(folder.path());
      writeBytes(work.file("0"), "a chunk");
      writeBytes(work.file("size"), "7\r\n");
      fs::create_directory(work.staging());
      writeBytes(work.staging() / "b.1.jar", "new");
      work.noteReplacing(folder.path() / "out" / "b", "b.jar", "b.jad");
      killAtUnlinkOf(at);
      work.remove();
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    for (const std::string& name : workFoldersIn(folder.path()))
      EXPECT_TRUE(fs::exists(folder.path() / name / "fobrent.lock")) << "the marker goes last";
    expectSwept(folder.path());
  }
}

// What a run killed while it marked its folder leaves is taken only when it proves to be that:
// a draft of the marker alone, holding no more than the marker's text, with no run holding the
// folder.
TEST(WorkFolderKill, AnUnmarkedFolderIsTakenOnlyWhenItsDraftProvesIt) {
  std::string marker;
  {
    TestFolder any;
    WorkFolder work(any.path());
    marker = readBytes(work.file("fobrent.lock"));
  }
  struct Case {
    const char* what;
    std::string draft;
    bool more;  // a file of the user's beside it
    bool held;  // a run holds the folder, still marking it
    bool taken;
  };
  const Case cases[] = {
      {"an empty draft", "", false, false, true},
      {"the start of the text", marker.substr(0, 10), false, false, true},
      {"the whole text", marker, false, false, true},
      {"other text", "a file of the user's", false, false, false},
      {"the text and more", marker + "more", false, false, false},
      {"a file beside it", "", true, false, false},
      {"a run still marking it", "", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFolder folder;
    const fs::path left = folder.path() / ".fobrent-draft1";
    fs::create_directory(left);
    writeBytes(left / "fobrent.lock.new", c.draft);
    if (c.more) writeBytes(left / "notes", "mine");
    const int held = c.held ? open(left.c_str(), O_RDONLY | O_DIRECTORY) : -1;
    if (held >= 0) flock(held, LOCK_EX);
    sweepLeftovers(folder.path(), folder.path() / "source.txt");
    EXPECT_EQ(fs::exists(left), !c.taken);
    if (!c.taken) {
      EXPECT_EQ(readBytes(left / "fobrent.lock.new"), c.draft);
    }
    if (held >= 0) close(held);
  }
}

}  // namespace
