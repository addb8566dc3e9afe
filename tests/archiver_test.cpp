#include "package/archiver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "base/thread_pool.h"
#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

class Archiver : public ::testing::Test {
 protected:
  void SetUp() override { writeTemplate("book.jar"); }
  TestFolder folder;
  // The size entry holds the length of each chunk before it, one per line: 15360 for "0" and 4 for
  // "tail".
  std::vector<std::pair<std::string, std::string>> listed{
      {"0", sampleBytes(15360)}, {"1", "tail"}, {"size", "15360\r\n4\r\n"}};
};

TEST_F(Archiver, AddsListedFilesBesideTheTemplateEntries) {
  packFiles("book.jar", "book.jar", listed, "war.txt");
  auto entries = readArchive("book.jar");
  std::vector<std::string> names;
  for (auto& [name, entry] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"META-INF/MANIFEST.MF", "Fobrent.class", "Fobrent.png",
                                             "0", "1", "size"}));
  std::map<std::string, ArchiveEntry> byName(entries.begin(), entries.end());
  EXPECT_EQ(byName["0"].data, sampleBytes(15360));
  EXPECT_EQ(byName["1"].data, "tail");
  EXPECT_EQ(byName["size"].data, "15360\r\n4\r\n");
  EXPECT_EQ(byName["0"].method, ZIP_CM_DEFLATE) << "phones read only deflate";
  EXPECT_EQ(byName["Fobrent.class"].data, "\xCA\xFE\xBA\xBE class");
  EXPECT_NE(byName["META-INF/MANIFEST.MF"].data.find("MIDlet-Name: war.txt\r\n"),
            std::string::npos);
  EXPECT_NE(byName["META-INF/MANIFEST.MF"].data.find("MIDlet-Vendor: Zorq\r\n"), std::string::npos);
  // No temporary of the archive is left beside it.
  for (auto& item : fs::directory_iterator(".")) EXPECT_EQ(item.path().filename(), "book.jar");
}

TEST_F(Archiver, StoresEntriesWithoutTheirFolder) {
  listed = {{"sub/7", "seven"}};
  packFiles("book.jar", "book.jar", listed, "b");
  auto entries = readArchive("book.jar");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries.back().first, "7");
  EXPECT_EQ(entries.back().second.data, "seven");
}

TEST_F(Archiver, AddsAnEmptyChunk) {
  listed = {{"0", ""}, {"size", "0\r\n"}};
  packFiles("book.jar", "book.jar", listed, "b");
  auto entries = readArchive("book.jar");
  // Three template entries and two listed ones; index 3 is the first listed, present though it has
  // no bytes.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[3].first, "0");
  EXPECT_EQ(entries[3].second.data, "");
}

TEST_F(Archiver, ReplacesAnEntryOfTheSameName) {
  listed = {{"Fobrent.png", "new icon"}};
  packFiles("book.jar", "book.jar", listed, "b");
  auto entries = readArchive("book.jar");
  // Still three entries: the listed file takes the place of the template's, in its old position,
  // where an added one would make four.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].second.data, "new icon");
}

TEST_F(Archiver, AListedFileNotHandedOverIsAnErrorAndLeavesTheArchiveAlone) {
  std::string before = readBytes("book.jar");
  try {
    ThreadPool pool(2);
    ::Archiver archiver(loadTemplate("book.jar"), "book.jar", {"0", "1", "size"}, "b", pool);
    archiver.takeChunk(0, "abc", 3);
    archiver.finish();
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "ArchiveError");
    EXPECT_EQ(std::string(e.what()), "Не удалось собрать архив «" +
                                         (folder.path() / "book.jar").string() +
                                         "»: a listed file was not handed over");
  }
  EXPECT_EQ(readBytes("book.jar"), before);
}

TEST_F(Archiver, MoreEntriesThanTheClassicEndRecordCounts) {
  // A book of 1 GB has more than 65535 chunks.
  constexpr int kMany = 65600;
  std::vector<std::string> names;
  for (int i = 0; i < kMany; ++i) names.push_back(std::to_string(i));
  {
    ThreadPool pool(4);
    ::Archiver archiver(loadTemplate("book.jar"), "book.jar", names, "b", pool);
    for (int i = 0; i < kMany; ++i) archiver.takeChunk(i, i % 2 ? "x" : "", i % 2);
    archiver.finish();
  }
  int error = 0;
  zip_t* za = zip_open("book.jar", ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(za, nullptr) << error;
  EXPECT_EQ(zip_get_num_entries(za, 0), 3 + kMany);
  EXPECT_STREQ(zip_get_name(za, 3 + kMany - 1, 0), "65599");
  zip_discard(za);
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system("unzip -tqq book.jar >/dev/null"), 0);
  }
}

TEST_F(Archiver, FailedWriteIsAnErrorAndLeavesNoTemporary) {
  std::string before = readBytes("book.jar");
  listed.insert(listed.begin(), {"big", sampleBytes(400000)});
  // The archive may not grow past 64 KB: the write fails with EFBIG instead of a signal.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down: an unprivileged process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 64 * 1024;
  // One thread, and more than the pieces in hand: the failure reaches the caller either way.
  for (unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      packFiles("book.jar", "book.jar", listed, "b", threads);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "ArchiveError");
      EXPECT_EQ(e.code(), EFBIG) << e.what();
      EXPECT_NE(std::string(e.what()).find("book.jar"), std::string::npos) << e.what();
    }
    // The limit holds for the whole process, so it is lifted before the checks; the next pass sets
    // it again.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(readBytes("book.jar"), before);
    for (auto& item : fs::directory_iterator("."))
      EXPECT_EQ(item.path().filename(), "book.jar") << item.path() << " left behind";
  }
  std::signal(SIGXFSZ, previous);
}

TEST_F(Archiver, DroppedUnfinishedLeavesTheArchiveAlone) {
  std::string before = readBytes("book.jar");
  {
    ThreadPool pool(2);
    ::Archiver archiver(loadTemplate("book.jar"), "book.jar", {"0", "1", "size"}, "b", pool);
    archiver.takeChunk(0, "abc", 3);
  }
  EXPECT_EQ(readBytes("book.jar"), before);
  for (auto& item : fs::directory_iterator("."))
    EXPECT_EQ(item.path().filename(), "book.jar") << item.path() << " left behind";
}

}  // namespace
