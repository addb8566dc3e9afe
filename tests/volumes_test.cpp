#include "package/volumes.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <random>

#include "base/thread_pool.h"
#include "document_fixtures.h"
#include "documents/document_text.h"
#include "fs/run_error.h"
#include "run/run.h"
#include "run_fixture.h"

namespace fs = std::filesystem;

namespace {

// Returns the bytes of entry in the archive jar, "" when it has none.
std::string entryOf(const fs::path& jar, const std::string& entry) {
  int error = 0;
  zip_t* za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (za == nullptr) return "";
  std::string data;
  zip_stat_t st;
  // An absent entry leaves data empty, which is the answer textOf relies on to stop.
  if (zip_stat(za, entry.c_str(), 0, &st) == 0) {
    data.resize(st.size);
    zip_file_t* file = zip_fopen(za, entry.c_str(), 0);
    zip_fread(file, data.data(), st.size);
    zip_fclose(file);
  }
  // Closes the archive without writing; it was opened only for reading.
  zip_discard(za);
  return data;
}

// Returns the chunks of jar put together.
std::string textOf(const fs::path& jar) {
  std::string text;
  // Chunks are named 0, 1, 2 and so on with no count stored here, so the first number that is
  // absent or empty ends the text.
  for (int i = 0;; ++i) {
    std::string chunk = entryOf(jar, std::to_string(i));
    if (chunk.empty()) return text;
    text += chunk;
  }
}

// Lines of words that deflate about as Russian text does, not to nothing.
std::string wordsText(size_t bytes, unsigned seed) {
  // A fixed seed makes the text, and with it the number of volumes, repeat from run to run.
  std::mt19937 random(seed);
  const char* words[] = {"дом ",  "Облонских ", "всё ",          "смешалось ",
                         "жена ", "узнала ",    "муж ",          "был ",
                         "в ",    "связи ",     "француженкой ", "гувернанткой "};
  std::string text;
  // Whole lines are added until the size is reached, so the text may run over bytes by part of a
  // line.
  while (text.size() < bytes) {
    for (int w = 0, n = 3 + random() % 20; w < n; ++w)
      text += words[random() % 12] + std::to_string(random() % 1000) + " ";
    text += std::to_string(random()) + ".\r\n";
  }
  return text;
}

TEST(Volumes, EndAfterALineThenASpaceThenAnywhere) {
  const std::string text = "один два\r\nтри четыре\r\nпять";
  EXPECT_EQ(volumeEnd(text, 0, 100), text.size()) << "the rest fits";
  // The first line takes 17 bytes: 8 and 6 for the two words, 1 for the space, 2 for the line end.
  // A limit of 20 falls inside the next word, so the cut goes back to 17.
  EXPECT_EQ(volumeEnd(text, 0, 20), text.find("три")) << "after the line end";
  // The third argument is a length counted from the start, so 17 + 10 reaches 27. No line ends in
  // that range, and the cut goes back to just after the space, at 24.
  EXPECT_EQ(volumeEnd(text, text.find("три"), 10), text.find("четыре")) << "after a space";
  const std::string word(100, 'x');
  EXPECT_EQ(volumeEnd(word, 10, 30), 40u) << "no space: just there";
  // At least one byte is taken even for a length of 0, so a caller looping over the text always
  // moves on.
  EXPECT_EQ(volumeEnd(word, 10, 0), 11u) << "never empty";
}

TEST(Volumes, EndWithoutASpaceSplitsNoUtf8Character) {
  struct Case {
    std::string text;
    // want is a length counted from from, while end is an offset in the whole text.
    size_t from, want, end;
    const char* what;
  } cases[] = {
      {"ёёёёёё", 0, 5, 4, "a two-byte letter stays whole"},
      {"ёёёёёё", 0, 4, 4, "a cut between letters stays"},
      {"ab€€€", 0, 6, 5, "a three-byte sign stays whole"},
      {"a😀😀", 0, 8, 5, "a four-byte sign stays whole"},
      {"ёёёё", 0, 1, 1, "never empty, even inside a letter"},
      {"ab" + std::string(5, '\xB8') + "c", 0, 6, 6, "bytes of no UTF-8 character: just there"},
      {"ёёёёёё", 2, 3, 4, "from a later start"},
  };
  // In the first case byte 5 is the second half of the third letter, so the cut goes back to 4.
  // With a length of 1 going back would give 0, so the letter is split instead. The B8 bytes look
  // like continuations but have no lead byte, so the cut stays at 6. From 2 with length 3 it falls
  // on 5 and goes back to 4.
  for (const Case& c : cases) EXPECT_EQ(volumeEnd(c.text, c.from, c.want), c.end) << c.what;
}

TEST(Volumes, ContentsKeepTheirOwnTitlesFromTheirStart) {
  const std::string contents = "0 Первая\r\n120 Вторая\r\n300 Третья\r\n";
  const VolumeTitles titles(contents);
  EXPECT_EQ(titles.in(0, 120), "0 Первая\r\n");
  EXPECT_EQ(titles.in(100, 400), "20 Вторая\r\n200 Третья\r\n");
  EXPECT_EQ(titles.in(130, 300), "");
  // A package's navigation may name its places out of order, two at one place.
  const VolumeTitles navigation("300 Третья\r\n0 Первая\r\n120 Вторая\r\n120 Ещё\r\n");
  EXPECT_EQ(navigation.in(100, 400), "200 Третья\r\n20 Вторая\r\n20 Ещё\r\n");
}

TEST(Volumes, NamesSayThePart) {
  const BookNames volume = volumeNames(bookNamesOf("war.txt", "/b/out"), 2, 3);
  EXPECT_EQ(volume.jar, "war.txt.2.jar");
  EXPECT_EQ(volume.jad, "war.txt.2.jad");
  EXPECT_EQ(volume.suite, "war.txt (2 из 3)");
  // The folder carries no number: all volumes of a book share it.
  EXPECT_EQ(volume.folder, fs::path("/b/out/war.txt"));
}

// Returns the bytes of the archive at path with every entry's time blanked: the time records
// when its piece was cut, and two books cut in different seconds differ in nothing else.
std::string withoutTimes(const fs::path& path) {
  std::string bytes = readBytes(path);
  auto at16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  auto at32 = [&](size_t at) { return at16(at) | at16(at + 2) << 16; };
  const size_t end = bytes.rfind("PK\x05\x06");
  if (end == std::string::npos) return bytes;
  size_t central = at32(end + 16);
  for (size_t entry = 0, count = at16(end + 10); entry < count; ++entry) {
    if (bytes.compare(central, 4, "PK\x01\x02") != 0) break;
    const size_t local = at32(central + 42);
    bytes.replace(local + 10, 4, 4, '\0');
    bytes.replace(central + 12, 4, 4, '\0');
    central += 46 + at16(central + 28) + at16(central + 30) + at16(central + 32);
  }
  return bytes;
}

// The volumes of a book written straight from writeVolumes, with the small template.
class VolumesOfText : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTemplate("Fobrent.jar");
    templateJar = loadTemplate("Fobrent.jar");
  }

  // Writes the volumes of text in a work folder of their own; returns each jar's size.
  std::vector<int64_t> writeFrom(VolumeText& text, const WorkFolder& work, int64_t maxJar) {
    class Unseen : public SplitProgress {
      void showSplitStage() override {}
      void setPosition(int) override {}
    } unseen;
    return writeVolumes(names, work, text, "", templateJar, {kPackLevel, pool}, maxJar, unseen);
  }

  TestFolder folder;
  BookNames names = bookNamesOf("war.txt", folder.path() / "out");
  TemplateJar templateJar;
  ThreadPool pool{2};
};

TEST_F(VolumesOfText, AFileGivesTheVolumesItsTextInMemoryGives) {
  const std::string text = wordsText(600000, 4);
  writeBytes("war.txt", text);
  TextInMemory inMemory(text);
  WorkFolder fromMemory(folder.path());
  const std::vector<int64_t> sizes = writeFrom(inMemory, fromMemory, 20 * 1024);
  InFile source("war.txt");
  TextInSource inFile(source);
  WorkFolder fromFile(folder.path());
  EXPECT_EQ(writeFrom(inFile, fromFile, 20 * 1024), sizes);
  ASSERT_GT(sizes.size(), 5u);
  for (size_t i = 1; i <= sizes.size(); ++i) {
    const std::string name = "war.txt." + std::to_string(i);
    EXPECT_EQ(withoutTimes(fromFile.staging() / (name + ".jar")),
              withoutTimes(fromMemory.staging() / (name + ".jar")))
        << name;
    EXPECT_EQ(readBytes(fromFile.staging() / (name + ".jad")),
              readBytes(fromMemory.staging() / (name + ".jad")))
        << name;
  }
}

// Hands out a text's ranges, keeping the longest asked for.
class LongestRange : public VolumeText {
 public:
  explicit LongestRange(VolumeText& text) : text_(text) {}
  size_t size() const override { return text_.size(); }
  std::string_view range(size_t from, size_t to) override {
    longest = std::max(longest, to - from);
    return text_.range(from, to);
  }
  size_t longest = 0;

 private:
  VolumeText& text_;
};

// A file is read a window and a volume at a time: what is held stays as small as a volume,
// however long the book.
TEST_F(VolumesOfText, AFileIsNeverAskedForMoreThanAVolumeAndItsWindow) {
  const std::string text = wordsText(3000000, 6);
  writeBytes("war.txt", text);
  InFile source("war.txt");
  TextInSource inFile(source);
  LongestRange ranges(inFile);
  WorkFolder work(folder.path());
  const std::vector<int64_t> sizes = writeFrom(ranges, work, 20 * 1024);
  size_t longestVolume = 0;
  for (size_t i = 1; i <= sizes.size(); ++i)
    longestVolume = std::max(
        longestVolume, textOf(work.staging() / ("war.txt." + std::to_string(i) + ".jar")).size());
  EXPECT_GT(sizes.size(), 30u);
  // The first guess of the packing looks at the book's start, a few volumes of it.
  EXPECT_LE(ranges.longest, std::max<size_t>(16 * kChunkSize, 2 * longestVolume));
}

// Whole runs of books.
using VolumeRun = RunFixture;

TEST_F(VolumeRun, EveryJarStaysWithinTheLimitAndTheVolumesMakeTheBook) {
  const std::string text = wordsText(400000, 1);
  const fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, text);
  for (int64_t maxJar : {20 * 1024, 40 * 1024, 80 * 1024}) {
    SCOPED_TRACE(maxJar);
    // The book's folder from the previous limit has to go, because a finished book already in
    // place would stand in the way of the new one.
    fs::remove_all(program / "out");
    FakeRunUi ui(path.string());
    ASSERT_EQ(convert(ui, maxJar), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Fobrent");
    const fs::path book = program / "out" / "war.txt";
    const int count = static_cast<int>(state.jarSizes.size());
    EXPECT_GT(count, 1);
    EXPECT_EQ(namesIn(book).size(), 2u * count) << "a jar and a jad a volume, nothing else";
    std::string together;
    for (int i = 1; i <= count; ++i) {
      const std::string name = "war.txt." + std::to_string(i);
      const fs::path jar = book / (name + ".jar");
      const int64_t size = static_cast<int64_t>(fs::file_size(jar));
      EXPECT_LE(size, maxJar) << name;
      EXPECT_EQ(size, state.jarSizes[i - 1]) << name;
      const std::string part = textOf(jar);
      // The last volume ends where the book ends, which need not be at a line end; the others must
      // close with a whole line.
      if (i < count) {
        EXPECT_EQ(part.substr(part.size() - 2), "\r\n") << name << ": whole lines";
      }
      together += part;
      const std::string suite =
          "war.txt (" + std::to_string(i) + " из " + std::to_string(count) + ")";
      // The descriptor has to state this volume's own size, file and suite name, and the manifest
      // inside the jar has to give the same suite name.
      EXPECT_EQ(
          readBytes(book / (name + ".jad")),
          "MIDlet-1: Fobrent, Fobrent.png, Fobrent\nMIDlet-Jar-Size: " + std::to_string(size) +
              "\nMIDlet-Jar-URL: " + name + ".jar\nMIDlet-Name: " + suite +
              "\nMIDlet-Vendor: Zorq\nMIDlet-Version: 2.1\n\r\n");
      EXPECT_NE(entryOf(jar, "META-INF/MANIFEST.MF").find("MIDlet-Name: " + suite + "\r\n"),
                std::string::npos)
          << name;
    }
    // Compared as one string, the parts show a lost, repeated or misplaced byte at any border
    // between volumes.
    EXPECT_EQ(together, text);
    EXPECT_EQ(namesIn(program), (std::set<std::string>{"Fobrent.jar", "out"}));
  }
}

// The bar of a book in volumes moves as a plain book's does: rising, a tenth at most at a time,
// through each of its positions from the cut's end on, and its last stages at the same ones.
TEST_F(VolumeRun, TheBarRisesThroughThePlainBooksPositions) {
  const fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, wordsText(200000, 2));
  FakeRunUi plain(path.string());
  ASSERT_EQ(convert(plain), "");
  std::vector<int> checkpoints;
  for (int position : plain.positions)
    if (position >= 110) checkpoints.push_back(position);
  // The plain run sets the measure, so its positions are pinned first; the final 200 is reported
  // twice.
  ASSERT_EQ(checkpoints, (std::vector<int>{110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 200}));

  fs::remove_all(program / "out");
  FakeRunUi volumes(path.string());
  ASSERT_EQ(convert(volumes, 20 * 1024), "");
  ASSERT_EQ(state.jarSizes.size(), 3u);
  int last = 0;
  size_t passed = 0;
  for (int position : volumes.positions) {
    EXPECT_GE(position, last);
    EXPECT_LE(position - last, 10) << "from " << last;
    // Walks both lists together: passed moves on only when the next expected position turns up.
    // Positions in between are allowed, but leaving one out stops the count, and the check after
    // the loop fails.
    if (passed < checkpoints.size() && position == checkpoints[passed]) ++passed;
    last = position;
  }
  EXPECT_EQ(passed, checkpoints.size());
  using S = FakeRunUi::Stage;
  // Only the last three stages are compared, since a run in volumes may show others before them.
  EXPECT_EQ(std::vector<S>(volumes.stages.end() - 3, volumes.stages.end()),
            std::vector<S>(plain.stages.end() - 3, plain.stages.end()));
}

TEST_F(VolumeRun, ADocumentsTitlesGoWithTheirVolumes) {
  // Chapters long enough that the book takes a few volumes.
  std::string fb2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><FictionBook><body>";
  for (int i = 1; i <= 6; ++i)
    fb2 += "<section><title><p>Глава " + std::to_string(i) + "</p></title><p>" +
           wordsText(60000, i) + "</p></section>";
  fb2 += "</body></FictionBook>";
  const fs::path path = folder.path() / "books" / "war.fb2";
  writeBytes(path, fb2);
  FakeRunUi ui(path.string());
  ASSERT_EQ(convert(ui, 20 * 1024), "");
  const BookText whole = documentAt(path, DocumentFormat::kFb2);
  const fs::path book = program / "out" / "war.fb2";
  std::string text, contents;
  for (size_t i = 1; i <= state.jarSizes.size(); ++i) {
    const fs::path jar = book / ("war.fb2." + std::to_string(i) + ".jar");
    const std::string part = textOf(jar);
    // Each volume's offsets count from its own start.
    const std::string own = entryOf(jar, "contents");
    EXPECT_EQ(own, VolumeTitles(whole.contents).in(text.size(), text.size() + part.size()));
    for (size_t at = 0; at < own.size(); at = own.find('\n', at) + 1) {
      const size_t offset = std::stoul(own.substr(at));
      const std::string title = inWindows1251("Глава ");
      EXPECT_EQ(part.compare(offset, title.size(), title), 0) << i << ": " << offset;
    }
    contents += own;
    text += part;
  }
  EXPECT_GT(state.jarSizes.size(), 2u);
  EXPECT_EQ(text, whole.text);
  EXPECT_FALSE(contents.empty());
}

TEST_F(VolumeRun, AParagraphLargerThanAVolumeIsSplitAtASpace) {
  const std::string line = wordsText(200000, 7);
  std::string paragraph;
  // Dropping the line ends leaves a single line, so no cut can fall on one.
  for (char c : line)
    if (c != '\r' && c != '\n') paragraph += c;
  const fs::path path = folder.path() / "books" / "long.txt";
  writeBytes(path, paragraph);
  FakeRunUi ui(path.string());
  ASSERT_EQ(convert(ui, 20 * 1024), "");
  std::string together;
  for (size_t i = 1; i <= state.jarSizes.size(); ++i) {
    const std::string part =
        textOf(program / "out" / "long.txt" / ("long.txt." + std::to_string(i) + ".jar"));
    // The space stays at the end of the earlier volume; otherwise it would be lost or would start
    // the next one.
    if (i < state.jarSizes.size()) {
      EXPECT_EQ(part.back(), ' ') << i;
    }
    EXPECT_LE(state.jarSizes[i - 1], 30 * 1024);
    together += part;
  }
  EXPECT_GT(state.jarSizes.size(), 1u);
  EXPECT_EQ(together, paragraph);
}

// Changes the source's length to size once the run has opened it: as the cut begins, before
// the volumes are planned, or at the first position the bar shows, once the first of them is
// planned, read again and being made.
class ResizingUi : public FakeRunUi {
 public:
  enum class When { kCutBegins, kFirstVolumeMade };
  ResizingUi(const fs::path& source, uintmax_t size, When when)
      : FakeRunUi(source.string()), source_(source), size_(size), when_(when) {}
  void showStage(const std::string& text) override {
    if (text == texts::kSplitting) {
      cutBegun_ = true;
      if (when_ == When::kCutBegins) resize();
    }
    FakeRunUi::showStage(text);
  }
  void showPosition(int position) override {
    if (cutBegun_ && when_ == When::kFirstVolumeMade) resize();
    FakeRunUi::showPosition(position);
  }

 private:
  void resize() {
    if (!resized_) fs::resize_file(source_, size_);
    resized_ = true;
  }

  fs::path source_;
  uintmax_t size_;
  When when_;
  bool cutBegun_ = false, resized_ = false;
};

TEST_F(VolumeRun, ASourceThatShrankOrGrewSinceItWasOpenedIsAnErrorAndWritesNothing) {
  const fs::path path = folder.path() / "books" / "war.txt";
  using When = ResizingUi::When;
  const std::string shrank =
      "FileReadError: Файл укоротился во время чтения «" + path.string() + "»: Ошибка ввода/вывода";
  const std::string grew =
      "FileReadError: Исходный файл «" + path.string() + "» изменился во время обработки";
  const struct {
    uintmax_t size;
    When when;
    std::string error;
    int code;
  } cases[] = {
      {60000, When::kCutBegins, shrank, EIO},
      {60000, When::kFirstVolumeMade, shrank, EIO},
      {399000, When::kFirstVolumeMade, shrank, EIO},
      {400001, When::kFirstVolumeMade, grew, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) +
                 (c.when == When::kCutBegins ? " as the cut begins" : " as volume 1 is made"));
    writeBytes(path, wordsText(400000, 5));
    fs::resize_file(path, 400000);
    ResizingUi ui(path, c.size, c.when);
    state = RunState{};
    state.programFolder = program;
    state.maxJar = 20 * 1024;
    try {
      runConversion(ui, state);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_EQ(e.kind() + ": " + e.what(), c.error);
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_EQ(state.step, 10);
    EXPECT_EQ(namesIn(program), std::set<std::string>{"Fobrent.jar"});
  }
}

TEST_F(VolumeRun, ALimitBelowTheReaderIsAnErrorAndWritesNothing) {
  const fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, wordsText(10000, 3));
  const int64_t bare = static_cast<int64_t>(fs::file_size(program / "Fobrent.jar"));
  // The limits are one byte, the bare template's size and a little above it. None has room for the
  // reader's own files together with any text.
  for (int64_t maxJar : {int64_t{1}, bare, bare + 100}) {
    FakeRunUi ui(path.string());
    const std::string error = convert(ui, maxJar);
    // rfind with position 0 matches only at the very start, so this checks a prefix; the size the
    // message goes on to name is left open.
    EXPECT_EQ(
        error.rfind("VolumeError: Книга «war.txt» не делится на тома по " + std::to_string(maxJar) +
                        " байт: читателю с одной строкой текста нужно ",
                    0),
        0u)
        << error;
    EXPECT_EQ(state.step, 10);
    // Not even an empty out folder may remain after the refusal.
    EXPECT_EQ(namesIn(program), std::set<std::string>{"Fobrent.jar"}) << maxJar;
  }
}

}  // namespace
