#include "package/make_book.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/thread_pool.h"
#include "fs/run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Records the steps and what the cut shows, in their order.
class StepRecorder : public BookProgress {
 public:
  void showSplitStage() override { seen.push_back("stage"); }
  void setPosition(int position) override {
    if (position == 110) seen.push_back("110");
  }
  void beginStep(BookStep step) override {
    static const char* const kNames[] = {"cut", "folders", "pack", "describe"};
    seen.push_back(kNames[static_cast<int>(step)]);
  }
  std::vector<std::string> seen;
};

const SuiteIdentity kReader{"Fobrent, Fobrent.png, Fobrent", "Zorq", "2.1"};

// A book "b" made in a work folder of a scratch folder, from the template writeTemplate makes.
class MakeBook : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTemplate("Fobrent.jar");
    templateJar = loadTemplate("Fobrent.jar");
  }

  // Returns what the work folder holds besides its marker.
  std::set<std::string> inWork() const {
    std::set<std::string> names = entriesUnder(work.path());
    names.erase("fobrent.lock");
    return names;
  }

  TestFolder folder;
  BookNames names = bookNamesOf("b", folder.path() / "out");
  WorkFolder work{folder.path()};
  TemplateJar templateJar;
  ThreadPool pool{2};
  PackSettings pack{kPackLevel, pool};
};

TEST_F(MakeBook, StagesTheJarAndDescriptorAloneFromAFileOrFromMemory) {
  const std::string text = sampleBytes(2 * kChunkSize + 100) + "\x1e";
  writeBytes("b.txt", text);
  std::string cut = text;
  for (char& c : cut)
    if (c == '\x1e') c = '\x2d';
  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "from the file" : "from memory");
    InFile source("b.txt");
    const std::string contents = fromFile ? "" : "0 Глава\n";
    const BookInput input =
        fromFile ? BookInput{&source, {}, {}} : BookInput{nullptr, text, contents};
    StepRecorder steps;
    const MadeBook made = makeBook(names, work, input, templateJar, pack, steps);

    EXPECT_EQ(steps.seen,
              (std::vector<std::string>{"cut", "stage", "110", "folders", "pack", "describe"}));
    EXPECT_EQ(made.split.lastChunk, 2);
    EXPECT_EQ(made.split.chunkFill, 101);
    // No piece, size, list file or template copy: the jar and its descriptor alone.
    EXPECT_EQ(inWork(), (std::set<std::string>{"book", "book/b.jar", "book/b.jad"}));
    const fs::path jar = work.staging() / "b.jar";
    EXPECT_EQ(made.jarSize, static_cast<int32_t>(fs::file_size(jar)));
    EXPECT_EQ(readBytes(work.staging() / "b.jad"),
              descriptorText(names, made.jarSize, templateJar.identity) + "\r\n");

    std::vector<std::pair<std::string, std::string>> want = {
        {"0", cut.substr(0, kChunkSize)},
        {"1", cut.substr(kChunkSize, kChunkSize)},
        {"2", cut.substr(2 * kChunkSize)},
        {"size", "15360\r\n15360\r\n101\r\n"}};
    if (!contents.empty()) want.emplace_back("contents", contents);
    const auto entries = readArchive(jar);
    ASSERT_EQ(entries.size(), 3 + want.size());
    EXPECT_EQ(entries[0].first, "META-INF/MANIFEST.MF");
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(entries[3 + i].first, want[i].first);
      EXPECT_TRUE(entries[3 + i].second.data == want[i].second) << want[i].first;
    }
    EXPECT_EQ(jarSizeOf(names, fromFile ? BookInput{nullptr, text, {}} : input, templateJar, pack),
              made.jarSize)
        << "measured in memory as it is made";
    fs::remove_all(work.staging());
  }
}

TEST_F(MakeBook, VolumesAreStagedBesideEachOther) {
  StepRecorder steps;
  BookNames one = names, two = names;
  one.jar = "b.1.jar";
  one.jad = "b.1.jad";
  two.jar = "b.2.jar";
  two.jad = "b.2.jad";
  makeBook(one, work, {nullptr, "first", {}}, templateJar, pack, steps);
  makeBook(two, work, {nullptr, "second", {}}, templateJar, pack, steps);
  EXPECT_EQ(inWork(), (std::set<std::string>{"book", "book/b.1.jar", "book/b.1.jad", "book/b.2.jar",
                                             "book/b.2.jad"}));
}

TEST_F(MakeBook, AMeasuredJarWritesNothing) {
  const std::set<std::string> before = entriesUnder(folder.path());
  EXPECT_GT(jarSizeOf(names, {nullptr, sampleBytes(5 * kChunkSize), {}}, templateJar, pack),
            static_cast<int64_t>(5 * kChunkSize));
  EXPECT_EQ(entriesUnder(folder.path()), before);
}

TEST_F(MakeBook, ASourceThatShrankIsAnErrorAndLeavesNoPartOfTheJar) {
  writeBytes("b.txt", sampleBytes(3 * kChunkSize));
  InFile source("b.txt");
  fs::resize_file("b.txt", kChunkSize);
  StepRecorder steps;
  try {
    makeBook(names, work, {&source, {}, {}}, templateJar, pack, steps);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileReadError");
    EXPECT_EQ(e.code(), EIO);
    EXPECT_EQ(std::string(e.what()), "Файл укоротился во время чтения «" +
                                         (folder.path() / "b.txt").string() +
                                         "»: Ошибка ввода/вывода");
  }
  EXPECT_EQ(steps.seen, (std::vector<std::string>{"cut", "stage"}));
  EXPECT_EQ(inWork(), std::set<std::string>{});
}

TEST(BookEntries, TheChunksThenSizeThenContents) {
  EXPECT_EQ(entryNames(0), (std::vector<std::string>{"0", "size"}));
  EXPECT_EQ(entryNames(2, true), (std::vector<std::string>{"0", "1", "2", "size", "contents"}));
  const std::pair<int64_t, int32_t> sizes[] = {{0, 0},     {1, 0},         {15360, 0},
                                               {15361, 1}, {3 * 15360, 2}, {INT32_MAX, 139810}};
  for (const auto& [size, last] : sizes) EXPECT_EQ(lastChunkFor(size), last) << size;
}

TEST(Descriptor, CarriesTheJarsSizeAndTheReadersOwnAttributes) {
  EXPECT_EQ(descriptorText(bookNamesOf("b"), 12345, kReader),
            "MIDlet-1: Fobrent, Fobrent.png, Fobrent\n"
            "MIDlet-Jar-Size: 12345\n"
            "MIDlet-Jar-URL: b.jar\n"
            "MIDlet-Name: b\n"
            "MIDlet-Vendor: Zorq\n"
            "MIDlet-Version: 2.1\n");
}

}  // namespace
