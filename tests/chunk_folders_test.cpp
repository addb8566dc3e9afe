// The chunk files spread over folders of their own: where each chunk lies, what goes when they
// are removed, and the errors that name the file or folder that could not be made.
#include "package/chunk_folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "fs/run_error.h"
#include "package/splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// The test's folder, open as the work folder is.
class OpenFolder {
 public:
  OpenFolder() : fd_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OpenFolder() { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

TEST(ChunkFolders, EachChunkLiesInFolderJModCountAndAllGoWithTheirFolders) {
  // Each case: the last chunk, and how many folders its chunks are spread over (1: the parent).
  struct Case {
    int32_t lastChunk;
    size_t folders;
  };
  const Case cases[] = {{0, 1}, {254, 1}, {255, 4}, {703, 8}, {1023, 16}, {6826, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastChunk);
    TestFolder folder;
    writeBytes("kept", "the user's");
    OpenFolder parent;
    EXPECT_EQ(chunkFolderCount(c.lastChunk), c.folders);
    ChunkFolders chunks(parent.fd(), folder.path(), c.lastChunk);
    EXPECT_EQ(chunks.lastChunk(), c.lastChunk);
    for (int32_t j = 0; j <= c.lastChunk; ++j) {
      const std::string bytes = "chunk " + std::to_string(j);
      chunks.write(j, bytes.data(), bytes.size());
    }
    std::set<std::string> expected{"kept"};
    for (int32_t j = 0; j <= c.lastChunk; ++j) {
      fs::path where = chunkName(j);
      if (c.folders > 1) {
        const std::string sub = "chunks-" + std::to_string(static_cast<size_t>(j) % c.folders);
        where = sub / where;
        expected.insert(sub);
      }
      expected.insert(where.string());
      EXPECT_EQ(chunks.path(j), folder.path() / where);
    }
    EXPECT_EQ(entriesUnder(folder.path()), expected);
    EXPECT_EQ(readBytes(chunks.path(c.lastChunk)), "chunk " + std::to_string(c.lastChunk));
    chunks.remove();
    EXPECT_EQ(entriesUnder(folder.path()), std::set<std::string>{"kept"});
    chunks.remove();
    EXPECT_EQ(readBytes("kept"), "the user's");
  }
}

TEST(ChunkFolders, ALargeBookHasSixtyFourChunksAFolderAtLeastAndTwoHundredFiftySixFoldersAtMost) {
  // Each case: the last chunk, and how many folders its chunks are spread over.
  struct Case {
    int32_t lastChunk;
    size_t folders;
  };
  const Case cases[] = {{8190, 64},   {8191, 128},  {16382, 128},
                        {16383, 256}, {68266, 256}, {INT32_MAX - 1, 256}};
  for (const Case& c : cases) EXPECT_EQ(chunkFolderCount(c.lastChunk), c.folders) << c.lastChunk;
}

TEST(ChunkFolders, AProcessThatMayOpenFewFilesHoldsAQuarterOfThemAsFolders) {
  struct rlimit was {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  // Each case: the files the process may open, and the folders of a 1000 MB book.
  struct Case {
    rlim_t files;
    size_t folders;
  };
  const Case cases[] = {{128, 32}, {200, 32}, {3, 1}};
  for (const Case& c : cases) {
    if (was.rlim_max != RLIM_INFINITY && was.rlim_max < c.files) continue;
    struct rlimit lower = was;
    lower.rlim_cur = c.files;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lower), 0);
    const size_t folders = chunkFolderCount(68266);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
    EXPECT_EQ(folders, c.folders) << c.files;
  }
}

TEST(ChunkFolders, RemovalTakesOnlyTheChunksItMadeAndLeavesAFolderThatHoldsMore) {
  TestFolder folder;
  OpenFolder parent;
  ChunkFolders chunks(parent.fd(), folder.path(), 299);
  for (int32_t j = 0; j <= 299; ++j) chunks.write(j, "c", 1);
  // Put there by another hand: past the last chunk, and under another name.
  writeBytes("chunks-1/301", "not a chunk of this book");
  writeBytes("chunks-2/size", "nor this");
  chunks.remove();
  EXPECT_EQ(entriesUnder(folder.path()),
            (std::set<std::string>{"chunks-1", "chunks-1/301", "chunks-2", "chunks-2/size"}));
}

TEST(ChunkFolders, AFolderThatCannotBeMadeIsNamedAndNoneIsLeft) {
  TestFolder folder;
  writeBytes("chunks-2", "the name is taken");
  OpenFolder parent;
  try {
    ChunkFolders chunks(parent.fd(), folder.path(), 999);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), EEXIST);
    EXPECT_EQ(std::string(e.what()), "Не удалось создать папку «" +
                                         (folder.path() / "chunks-2").string() +
                                         "»: Файл существует");
  }
  EXPECT_EQ(entriesUnder(folder.path()), std::set<std::string>{"chunks-2"});
  EXPECT_EQ(readBytes("chunks-2"), "the name is taken");
}

TEST(ChunkFolders, AChunkFileThatCannotBeMadeIsNamedWithItsFolder) {
  // Each case: the last chunk, so the chunks lie in the parent or in folders of their own.
  for (int32_t lastChunk : {9, 499}) {
    SCOPED_TRACE(lastChunk);
    TestFolder folder;
    OpenFolder parent;
    ChunkFolders chunks(parent.fd(), folder.path(), lastChunk);
    chunks.write(7, "first", 5);
    try {
      chunks.write(7, "again", 5);
      FAIL() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FileCreateError");
      EXPECT_EQ(e.code(), EEXIST);
      EXPECT_EQ(std::string(e.what()),
                "Не удалось создать файл «" + chunks.path(7).string() + "»: Файл существует");
    }
    EXPECT_EQ(readBytes(chunks.path(7)), "first") << "never written through";
    chunks.remove();
  }
}

}  // namespace
