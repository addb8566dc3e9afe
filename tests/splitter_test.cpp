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

// Records what the splitter shows, and how many chunks it had handed over when the stage
// appeared.
class Recorder : public SplitProgress {
 public:
  explicit Recorder(const std::vector<std::string>* chunks = nullptr) : chunks_(chunks) {}
  void showSplitStage() override {
    ++stageShown;
    if (chunks_ != nullptr) chunksAtStage = chunks_->size();
  }
  void setPosition(int position) override { positions.push_back(position); }

  int stageShown = 0;
  size_t chunksAtStage = 0;
  std::vector<int> positions;

 private:
  const std::vector<std::string>* chunks_;
};

// Keeps every chunk handed over.
class Collector : public ChunkSink {
 public:
  void takeChunk(int32_t index, const char* bytes, size_t n) override {
    indexes.push_back(index);
    chunks.emplace_back(bytes, n);
  }
  std::vector<int32_t> indexes;
  std::vector<std::string> chunks;
};

// Works out a chunk independently of the splitter: at index 2 of a 30820-byte source it takes the
// 100 bytes from 30720 on. An empty source gives an empty chunk 0, and the separator is swapped
// one for one, so lengths stay the same.
std::string expectedChunk(const std::string& source, size_t index) {
  std::string piece = source.substr(index * kChunkSize, kChunkSize);
  for (char& c : piece)
    if (c == '\x1e') c = '\x2d';
  return piece;
}

// Cuts the file path into chunks, handed to sink.
SplitResult split(const fs::path& path, SplitProgress& progress, ChunkSink& sink) {
  InFile in(path);
  return splitSource(in, progress, sink);
}

// lastChunk counts from zero and chunkFill is the number of bytes in that last chunk, so 15361
// bytes give 1 and 1.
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
  // The source file cut as it is read, then the same bytes cut from memory, as a document's text
  // is: the same chunks and positions.
  std::vector<int> firstPositions;
  for (const char* way : {"from the file", "from memory"}) {
    SCOPED_TRACE(way);
    Collector sink;
    Recorder progress(&sink.chunks);
    SplitResult split =
        way[5] == 'm' ? splitText(source, progress, sink) : ::split("book.txt", progress, sink);
    if (firstPositions.empty()) firstPositions = progress.positions;
    EXPECT_EQ(progress.positions, firstPositions);

    EXPECT_EQ(split.sourceSize, static_cast<int32_t>(c.size));
    EXPECT_EQ(split.lastChunk, c.lastChunk);
    EXPECT_EQ(split.chunkFill, c.chunkFill);
    EXPECT_EQ(progress.stageShown, 1);
    EXPECT_EQ(progress.chunksAtStage, 0u) << "the stage shows before the first chunk";
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), 110);
    // Each chunk reaches the sink once, in order, and no empty one trails.
    ASSERT_EQ(sink.indexes.size(), static_cast<size_t>(c.lastChunk) + 1);
    for (int32_t j = 0; j <= c.lastChunk; ++j) {
      EXPECT_EQ(sink.indexes[j], j);
      EXPECT_TRUE(sink.chunks[j] == expectedChunk(source, static_cast<size_t>(j))) << j;
    }
  }
  EXPECT_EQ(namesIn("."), std::set<std::string>{"book.txt"}) << "nothing is written";
}

// The sizes lie on and around chunk borders. An exact multiple ends in a full chunk, not in an
// empty one after it: 15360 gives last chunk 0 filled with 15360. In the largest case 204 full
// chunks take 3133440 of 3145735 bytes and leave 12295.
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
  Collector sink;
  split("all.bin", progress, sink);

  std::string expected = source;
  for (char& c : expected)
    if (c == '\x1e') c = '-';
  ASSERT_EQ(sink.chunks.size(), 1u);
  EXPECT_EQ(sink.chunks[0], expected);
  EXPECT_EQ(readBytes("all.bin"), source) << "the source is never changed";
}

TEST(Splitter, ShowsEachRoundedPositionOfAnEightByteSource) {
  TestFolder folder;
  writeBytes("eight", "12345678");
  Recorder progress;
  Collector sink;
  split("eight", progress, sink);
  // Halves go to the even neighbour: 22.5 -> 22, 47.5 -> 48, 72.5 -> 72, 97.5 -> 98.
  EXPECT_EQ(progress.positions, (std::vector<int>{22, 35, 48, 60, 72, 85, 98, 110}));
}

TEST(Splitter, EmptySourceJumpsStraightTo110) {
  TestFolder folder;
  writeBytes("empty", "");
  Recorder progress;
  Collector sink;
  split("empty", progress, sink);
  EXPECT_EQ(progress.positions, std::vector<int>{110});
  EXPECT_EQ(sink.chunks, std::vector<std::string>{""}) << "one empty chunk";
}

TEST(Splitter, ShowsTheSamePositionsAsAByteByByteCopy) {
  TestFolder folder;
  for (size_t size : {size_t{3}, size_t{199}, size_t{100000}, size_t{(1 << 20) + 5}}) {
    writeBytes("src", sampleBytes(size));
    Recorder progress;
    Collector sink;
    split("src", progress, sink);
    std::vector<int> expected;
    int shown = 10;
    for (size_t i = 1; i <= size; ++i) {
      int p = splitPosition(static_cast<int64_t>(i), static_cast<int64_t>(size));
      if (p != shown) expected.push_back(shown = p);
    }
    EXPECT_EQ(progress.positions, expected) << size;
  }
}

TEST(Splitter, MissingSourceNamesItsFullPathAndReason) {
  TestFolder folder;
  Recorder progress;
  Collector sink;
  try {
    split("nowhere.txt", progress, sink);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileOpenError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось открыть файл «" +
                                         (folder.path() / "nowhere.txt").string() +
                                         "»: Нет такого файла или каталога");
  }
  EXPECT_TRUE(sink.chunks.empty()) << "no chunk before the source is open";
}

TEST(Splitter, SourceThatChangedSinceItWasOpenedIsAnError) {
  TestFolder folder;
  for (int64_t change : {+1, -1}) {
    SCOPED_TRACE(change);
    writeBytes("book", sampleBytes(15360));
    InFile in("book");
    fs::resize_file("book", static_cast<uintmax_t>(15360 + change));
    Recorder progress;
    Collector sink;
    try {
      splitSource(in, progress, sink);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind(), "FileReadError");
      EXPECT_EQ(std::string(e.what()),
                change > 0 ? "Исходный файл «" + (folder.path() / "book").string() +
                                 "» изменился во время обработки"
                           : "Файл укоротился во время чтения «" +
                                 (folder.path() / "book").string() + "»: Ошибка ввода/вывода");
    }
  }
}

TEST(SizeEntry, ListsEveryChunkLength) {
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
  for (const Case& c : cases) EXPECT_EQ(sizeFileText(c.split), c.bytes);
}

}  // namespace
