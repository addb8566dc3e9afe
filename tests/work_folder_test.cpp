// A run's private folder: made fresh, marked and locked, gone with all it holds; and the sweep
// that takes only the folders of runs that died.
#include "work_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "leftovers.h"
#include "run_error.h"
#include "splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns true when another open of path could take its lock now.
bool lockIsFree(const fs::path& path) {
  int fd = open(path.c_str(), O_RDONLY);
  bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

TEST(WorkFolder, IsMadeFreshMarkedAndLockedAndGoesWithAllItHolds) {
  TestFolder folder;
  fs::path path;
  {
    WorkFolder first(folder.path());
    WorkFolder second(folder.path());
    path = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_TRUE(namedLikeWorkFolder(path.filename()));
    EXPECT_EQ(entriesUnder(path), std::set<std::string>{"fobrent.lock"});
    EXPECT_FALSE(lockIsFree(first.file("fobrent.lock"))) << "held for the run's life";
    // What a run leaves in it: chunks, a folder, links out of it.
    constexpr int32_t kLastChunk = 2999;  // enough for the chunks to go from a few threads
    const ChunkFolders& chunks = first.holdChunks(kLastChunk);
    for (int32_t j = 0; j <= kLastChunk; ++j) chunks.write(j, "c", 1);
    ASSERT_EQ(readBytes(chunks.path(kLastChunk)), "c");
    fs::create_directories(first.staging() / "deeper");
    writeBytes(first.staging() / "b.jar", "jar");
    fs::create_directories("kept");
    writeBytes("kept/file", "kept");
    fs::create_directory_symlink(folder.path() / "kept", first.staging() / "link");
    fs::create_symlink(folder.path() / "kept" / "file", first.file("size"));
    first.remove();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(second.path())) << "the other run's folder is its own";
  }
  EXPECT_EQ(entriesUnder(folder.path()), (std::set<std::string>{"kept", "kept/file"}));
  EXPECT_EQ(readBytes("kept/file"), "kept") << "no link is followed";
}

TEST(WorkFolder, APlaceThatCannotHoldOneIsNamedWithTheReason) {
  TestFolder folder;
  try {
    WorkFolder work(folder.path() / "missing");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось создать рабочую папку «" +
                                         (folder.path() / "missing").string() +
                                         "»: No such file or directory");
  }
}

TEST(Sweep, TakesOnlyTheFoldersOfRunsThatDied) {
  TestFolder folder;
  WorkFolder live(folder.path());
  const std::string marker = readBytes(live.file("fobrent.lock"));
  writeBytes(live.file("0"), "a live run's chunk");
  // Each case: a name in the place, how it is made, and whether the sweep takes it.
  struct Case {
    const char* name;
    const char* markerText;  // nullptr: no marker; "=" the program's own
    bool taken;
  };
  const Case cases[] = {
      {".fobrent-dead01", "=", true},
      {".fobrent-noMark", nullptr, false},
      {".fobrent-wrongT", "a file of the user's", false},
      {".fobrent-short", "Fobrent work folder", false},
      {"fobrent-dead02", "=", false},  // not a name of ours
      {"0", "=", false},
  };
  for (const Case& c : cases) {
    fs::create_directories(fs::path(c.name) / "chunks-3");
    writeBytes(fs::path(c.name) / "5", sampleBytes(100000));
    writeBytes(fs::path(c.name) / "chunks-3" / "7", "a chunk in a folder of its own");
    if (c.markerText != nullptr)
      writeBytes(fs::path(c.name) / "fobrent.lock",
                 std::string(c.markerText) == "=" ? marker : c.markerText);
  }
  // A link named like one leads elsewhere; a file named like one is a file.
  fs::create_directories("elsewhere");
  writeBytes("elsewhere/fobrent.lock", marker);
  fs::create_directory_symlink(folder.path() / "elsewhere", ".fobrent-link01");
  writeBytes(".fobrent-file01", marker);
  std::set<std::string> before = entriesUnder(folder.path());

  sweepLeftovers(folder.path(), folder.path() / "elsewhere" / "source.txt");

  std::set<std::string> expected = before;
  for (const Case& c : cases)
    if (c.taken)
      for (const std::string& entry : before)
        if (entry == c.name || entry.starts_with(std::string(c.name) + "/")) expected.erase(entry);
  EXPECT_EQ(entriesUnder(folder.path()), expected);
  EXPECT_EQ(readBytes(live.file("0")), "a live run's chunk");
  EXPECT_EQ(readBytes("elsewhere/fobrent.lock"), marker);
}

TEST(Sweep, LeavesTheFolderThatHoldsTheSource) {
  TestFolder folder;
  std::string marker;
  {
    WorkFolder any(folder.path());
    marker = readBytes(any.file("fobrent.lock"));
  }
  fs::create_directories(".fobrent-dead01/book");
  writeBytes(".fobrent-dead01/fobrent.lock", marker);
  writeBytes(".fobrent-dead01/book/war.txt", "the user chose this");
  sweepLeftovers(folder.path(), folder.path() / ".fobrent-dead01" / "book" / "war.txt");
  EXPECT_EQ(readBytes(".fobrent-dead01/book/war.txt"), "the user chose this");
  sweepLeftovers(folder.path(), folder.path() / "other.txt");
  EXPECT_FALSE(fs::exists(".fobrent-dead01")) << "a later start takes it";
}

}  // namespace
