#include "package/splitter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <vector>

using namespace std::string_literals;

#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Records what the splitter shows, and whether chunk "0" existed when the stage appeared.
class Recorder : public SplitProgress {
 public:
  void showSplitStage() override {
    ++stageShown;
    chunkExistedAtStage = fs::exists("0");
  }
  void setPosition(int position) override { positions.push_back(position); }

  int stageShown = 0;
  bool chunkExistedAtStage = false;
  std::vector<int> positions;
};

// Keeps every chunk handed over and writes its file, as a sink must.
class Collector : public ChunkSink {
 public:
  void takeChunk(int32_t index, const char* bytes, size_t n) override {
    EXPECT_EQ(written, 0) << "a chunk after the end";
    indexes.push_back(index);
    chunks.emplace_back(bytes, n);
    writeBytes(chunkName(index), chunks.back());
  }
  void chunksWritten() override { ++written; }
  std::vector<int32_t> indexes;
  std::vector<std::string> chunks;
  int written = 0;
};

std::string expectedChunk(const std::string& source, size_t index) {
  std::string piece = source.substr(index * kChunkSize, kChunkSize);
  for (char& c : piece)
    if (c == '\x1e') c = '\x2d';
  return piece;
}

// Cuts the file path into chunks in the working folder.
SplitResult split(const fs::path& path, SplitProgress& progress, ChunkSink* sink = nullptr) {
  InFile in(path);
  return splitSource(in, fs::current_path(), progress, sink);
}

struct SizeCase {
  size_t size;
  int32_t lastChunk;
  int32_t chunkFill;
};

class SplitSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SplitSizes, CutsIntoFullChunksAndOneLast) {
  TestFolder folder;
  const SizeCase& c = GetParam();
  std::string source = sampleBytes(c.size);
  writeBytes("book.txt", source);
  // The splitter's own files first, then the same cut through a sink that writes them, then
  // the same bytes cut from memory, as a document's text is: the same chunks and positions.
  std::vector<int> firstPositions;
  for (const char* way : {"written by the splitter", "through a sink", "from memory"}) {
    SCOPED_TRACE(way);
    const bool withSink = way[0] != 'w';
    for (int32_t j = 0; j <= c.lastChunk; ++j) fs::remove(chunkName(j));
    Recorder progress;
    Collector sink;

    SplitResult split = way[0] == 'f' ? splitText(source, fs::current_path(), progress, &sink)
                                      : ::split("book.txt", progress, withSink ? &sink : nullptr);
    if (firstPositions.empty()) firstPositions = progress.positions;
    EXPECT_EQ(progress.positions, firstPositions);

    EXPECT_EQ(split.sourceSize, static_cast<int32_t>(c.size));
    EXPECT_EQ(split.lastChunk, c.lastChunk);
    EXPECT_EQ(split.chunkFill, c.chunkFill);
    for (int32_t j = 0; j <= c.lastChunk; ++j)
      EXPECT_EQ(readBytes(chunkName(j)), expectedChunk(source, static_cast<size_t>(j))) << j;
    EXPECT_FALSE(fs::exists(chunkName(c.lastChunk + 1))) << "no empty trailing chunk";
    EXPECT_EQ(progress.stageShown, 1);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 110);
    if (!withSink) {
      EXPECT_TRUE(progress.chunkExistedAtStage);
      continue;
    }
    // Each chunk reaches the sink once, in order, and the end of them is told once.
    ASSERT_EQ(sink.indexes.size(), static_cast<size_t>(c.lastChunk) + 1);
    for (int32_t j = 0; j <= c.lastChunk; ++j) {
      EXPECT_EQ(sink.indexes[j], j);
      EXPECT_TRUE(sink.chunks[j] == expectedChunk(source, static_cast<size_t>(j))) << j;
    }
    EXPECT_EQ(sink.written, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SplitSizes,
    ::testing::Values(SizeCase{0, 0, 0}, SizeCase{1, 0, 1}, SizeCase{15360, 0, 15360},
                      SizeCase{15361, 1, 1}, SizeCase{2 * 15360, 1, 15360},
                      SizeCase{2 * 15360 + 100, 2, 100}, SizeCase{64 * 15360, 63, 15360},
                      SizeCase{64 * 15360 + 1, 64, 1}, SizeCase{3 * 1024 * 1024 + 7, 204, 12295}));

TEST(Splitter, ReplacesOnlyRecordSeparator) {
  TestFolder folder;
  std::string source;
  for (int b = 0; b < 256; ++b) source += static_cast<char>(b);
  source += "\x1e\x1e\r\n\0\x80\xff"s;
  writeBytes("all.bin", source);
  Recorder progress;
  split("all.bin", progress);

  std::string expected = source;
  for (char& c : expected)
    if (c == '\x1e') c = '-';
  EXPECT_EQ(readBytes("0"), expected);
  EXPECT_EQ(readBytes("all.bin"), source) << "the source is never changed";
}

TEST(Splitter, ShowsEachRoundedPositionOfAnEightByteSource) {
  TestFolder folder;
  writeBytes("eight", "12345678");
  Recorder progress;
  split("eight", progress);
  // Halves go to the even neighbour: 22.5 -> 22, 47.5 -> 48, 72.5 -> 72, 97.5 -> 98.
  EXPECT_EQ(progress.positions, (std::vector<int>{22, 35, 48, 60, 72, 85, 98, 110}));
}

TEST(Splitter, EmptySourceJumpsStraightTo110) {
  TestFolder folder;
  writeBytes("empty", "");
  Recorder progress;
  split("empty", progress);
  EXPECT_EQ(progress.positions, std::vector<int>{110});
  EXPECT_EQ(readBytes("0"), "");
}

TEST(Splitter, ShowsTheSamePositionsAsAByteByByteCopy) {
  TestFolder folder;
  for (size_t size : {size_t{3}, size_t{199}, size_t{100000}, size_t{(1 << 20) + 5}}) {
    writeBytes("src", sampleBytes(size));
    Recorder progress;
    split("src", progress);
    std::vector<int> expected;
    int shown = 10;
    for (size_t i = 1; i <= size; ++i) {
      int p = splitPosition(static_cast<int64_t>(i), static_cast<int64_t>(size));
      if (p != shown) expected.push_back(shown = p);
    }
    EXPECT_EQ(progress.positions, expected) << size;
    for (auto& item : fs::directory_iterator("."))
      if (item.path().filename() != "src") fs::remove(item.path());
  }
}

TEST(Splitter, ATakenChunkNameIsAnErrorAndNeverWrittenThrough) {
  // The run cuts into a fresh folder of its own; a name taken there is no file to replace.
  TestFolder folder;
  writeBytes("victim", "keep me");
  writeBytes("book", sampleBytes(3 * 15360));
  for (const char* taken : {"0", "2"}) {
    fs::create_symlink("victim", taken);
    Recorder progress;
    try {
      split("book", progress);
      ADD_FAILURE() << taken << ": no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FileCreateError") << taken;
      EXPECT_EQ(e.code(), EEXIST) << taken;
    }
    EXPECT_EQ(readBytes("victim"), "keep me") << taken;
    for (const char* chunk : {"0", "1", "2"})
      if (!fs::is_symlink(chunk)) fs::remove(chunk);
    fs::remove(taken);
  }
}

TEST(Splitter, MissingSourceNamesItsFullPathAndReason) {
  TestFolder folder;
  Recorder progress;
  try {
    split("nowhere.txt", progress);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileOpenError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось открыть файл «" +
                                         (folder.path() / "nowhere.txt").string() +
                                         "»: Нет такого файла или каталога");
  }
  EXPECT_FALSE(fs::exists("0")) << "no chunk before the source is open";
}

TEST(Splitter, ChunkThatCannotBeCreatedIsAnError) {
  TestFolder folder;
  fs::create_directory("1");
  writeBytes("book", sampleBytes(15361));
  Recorder progress;
  try {
    split("book", progress);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileCreateError");
    EXPECT_EQ(e.code(), EEXIST);
    EXPECT_EQ(std::string(e.what()),
              "Не удалось создать файл «" + (folder.path() / "1").string() + "»: Файл существует");
  }
}

TEST(Splitter, SourceThatChangedSinceItWasOpenedIsAnError) {
  TestFolder folder;
  for (int64_t change : {+1, -1}) {
    SCOPED_TRACE(change);
    writeBytes("book", sampleBytes(15360));
    InFile in("book");
    fs::resize_file("book", static_cast<uintmax_t>(15360 + change));
    Recorder progress;
    try {
      splitSource(in, folder.path(), progress);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FileReadError");
      EXPECT_EQ(std::string(e.what()),
                change > 0 ? "Исходный файл «" + (folder.path() / "book").string() +
                                 "» изменился во время обработки"
                           : "Файл укоротился во время чтения «" +
                                 (folder.path() / "book").string() + "»: Ошибка ввода/вывода");
    }
    fs::remove("0");
  }
}

TEST(SizeFile, ListsEveryChunkLength) {
  struct Case {
    SplitResult split;
    std::string bytes;
  };
  const Case cases[] = {
      {{0, 0, 0}, "0\r\n"},
      {{15360, 0, 15360}, "15360\r\n"},
      {{15361, 1, 1}, "15360\r\n1\r\n"},
      {{30820, 2, 100}, "15360\r\n15360\r\n100\r\n"},
  };
  TestFolder folder;
  for (const Case& c : cases) {
    writeSizeFile(folder.path() / "size", c.split);
    EXPECT_EQ(readBytes("size"), c.bytes);
    fs::remove("size");
  }
}

}  // namespace
