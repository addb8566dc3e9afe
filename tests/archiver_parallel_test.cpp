// The archiver's worker threads: any number of them must give the same archive, and a
// failure while they are busy must reach the caller as the archiver's own error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/thread_pool.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/archiver.h"
#include "package/deflate_pool.h"
#include "package/splitter.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// More files than the workers may run ahead of the writer, so the window is crossed.
constexpr int kChunks = 150;

struct Entry {
  std::string name;
  zip_uint16_t method = 0;
  uint32_t crc = 0;
  std::string raw;   // as stored: the deflate stream
  std::string data;  // as read back
};

// Returns the entries of an archive in their order; fails the test if it cannot be read.
std::vector<Entry> entriesOf(const fs::path& path) {
  std::vector<Entry> entries;
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(za, nullptr) << path << " is no valid archive: " << error;
  if (za == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    EXPECT_EQ(zip_stat_index(za, index, 0, &st), 0);
    Entry entry{st.name, st.comp_method, st.crc, std::string(st.comp_size, '\0'),
                std::string(st.size, '\0')};
    const std::pair<zip_flags_t, std::string*> reads[] = {{ZIP_FL_COMPRESSED, &entry.raw},
                                                          {0, &entry.data}};
    for (auto [flags, bytes] : reads) {
      zip_file_t* file = zip_fopen_index(za, index, flags);
      EXPECT_NE(file, nullptr) << entry.name;
      if (file == nullptr) continue;
      // Reading to the end makes libzip check the stored CRC as well.
      EXPECT_EQ(zip_fread(file, bytes->data(), bytes->size()),
                static_cast<zip_int64_t>(bytes->size()))
          << entry.name;
      zip_fclose(file);
    }
    entries.push_back(entry);
  }
  zip_discard(za);
  return entries;
}

// A CRC-32 of its own, so the archiver's is checked against another implementation.
uint32_t crc32Of(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Returns the bytes of chunk i: text, binary, short and empty ones, each different.
std::string chunkBytes(int i) {
  if (i == 0) return "";
  if (i % 5 == 0) return sampleBytes(15360 + i).substr(static_cast<size_t>(i), 15360);
  std::string text;
  while (text.size() < 15360) text += "Глава " + std::to_string(i) + ". Пьер сказал: " + "\r\n";
  return text.substr(0, i % 7 == 0 ? static_cast<size_t>(i) : 15360);
}

class ArchiverWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTemplate("template.jar");
    for (int i = 0; i < kChunks; ++i) listed.push_back({std::to_string(i), chunkBytes(i)});
    listed.push_back({"size", "15360\r\n0\r\n"});
  }

  TestFolder folder;
  std::vector<std::pair<std::string, std::string>> listed;
};

TEST_F(ArchiverWorkers, OneWorkerAndManyMakeTheSameEntries) {
  std::string templateBytes = readBytes("template.jar");
  packFiles("template.jar", "one.jar", listed, "book", 1);
  packFiles("template.jar", "many.jar", listed, "book", 8);
  EXPECT_EQ(readBytes("template.jar"), templateBytes) << "the template is only read";
  std::vector<Entry> one = entriesOf("one.jar");
  std::vector<Entry> many = entriesOf("many.jar");
  ASSERT_EQ(one.size(), 3u + kChunks + 1);
  ASSERT_EQ(many.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(many[i].name, one[i].name) << "at " << i;
    EXPECT_EQ(many[i].crc, one[i].crc) << one[i].name;
    EXPECT_TRUE(many[i].raw == one[i].raw) << one[i].name << ": the deflate streams differ";
  }
  for (size_t i = 3; i < many.size(); ++i) {
    const Entry& entry = many[i];
    const std::string& expected = listed[i - 3].second;
    EXPECT_EQ(entry.name, i - 3 < kChunks ? std::to_string(i - 3) : "size");
    EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name << ": phones read only deflate";
    EXPECT_TRUE(entry.data == expected) << entry.name << ": the data differ";
    EXPECT_EQ(entry.crc, crc32Of(expected)) << entry.name;
    // The stored stream is the pool's own, at the pool's level.
    std::vector<char> own = deflateBytes(expected.data(), expected.size(), kPackLevel);
    EXPECT_TRUE(entry.raw == std::string(own.begin(), own.end())) << entry.name;
  }
  EXPECT_EQ(std::system("unzip -tqq many.jar >/dev/null"), 0) << "unzip -t finds many.jar damaged";
}

TEST_F(ArchiverWorkers, ChunkOutOfOrderIsAnError) {
  ThreadPool pool(2);
  Archiver archiver(loadTemplate("template.jar"), "book.jar", {"0", "1"}, "book", pool);
  std::string bytes = chunkBytes(1);
  archiver.takeChunk(1, bytes.data(), bytes.size());
  EXPECT_THROW(archiver.finish(), RunError);
  EXPECT_FALSE(fs::exists("book.jar"));
}

// Shows nothing: only the files and the archive are looked at here.
class NoProgress : public SplitProgress {
 public:
  void showSplitStage() override {}
  void setPosition(int) override {}
};

// Cuts book through an archiver on threads threads into folder/book.jar, as the run has it.
void cutAndPack(const fs::path& book, const fs::path& folder, unsigned threads) {
  fs::create_directory(folder);
  InFile in(book);
  int32_t lastChunk = in.size() == 0 ? 0 : static_cast<int32_t>((in.size() - 1) / kChunkSize);
  std::vector<std::string> names;
  for (int32_t j = 0; j <= lastChunk; ++j) names.push_back(chunkName(j));
  names.push_back("size");
  ThreadPool pool(threads);
  Archiver archiver(loadTemplate("template.jar"), folder / "book.jar", names, "book", pool);
  NoProgress progress;
  SplitResult split = splitSource(in, progress, archiver);
  std::string size = sizeFileText(split);
  archiver.takeChunk(split.lastChunk + 1, size.data(), size.size());
  archiver.finish();
}

class PiecesFromWorkers : public ::testing::TestWithParam<size_t> {};

TEST_P(PiecesFromWorkers, SameEntriesAsOneThread) {
  TestFolder folder;
  writeTemplate("template.jar");
  std::string text = sampleBytes(GetParam());
  writeBytes("book.txt", text);
  cutAndPack("book.txt", "one", 1);
  cutAndPack("book.txt", "many", 8);
  EXPECT_EQ(namesIn("one"), std::set<std::string>{"book.jar"}) << "the jar alone is written";
  EXPECT_EQ(namesIn("many"), std::set<std::string>{"book.jar"});
  size_t chunks = text.empty() ? 1 : (text.size() + kChunkSize - 1) / kChunkSize;
  std::vector<Entry> one = entriesOf("one/book.jar");
  std::vector<Entry> many = entriesOf("many/book.jar");
  ASSERT_EQ(one.size(), 3u + chunks + 1);
  ASSERT_EQ(many.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(many[i].name, one[i].name) << "at " << i;
    EXPECT_TRUE(many[i].raw == one[i].raw) << one[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PiecesFromWorkers,
                         ::testing::Values(size_t{0}, size_t{1}, size_t{15360}, size_t{15361},
                                           size_t{200 * 15360 + 77}));

}  // namespace
