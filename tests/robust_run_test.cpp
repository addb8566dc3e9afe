// The run's checks of the source, its turn-taking on the program folder, and what it leaves
// behind when a start was killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "fake_run_ui.h"
#include "folder_lock.h"
#include "run.h"
#include "run_error.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A program folder with the template, and a folder of books beside it.
class RobustRun : public ::testing::Test {
 protected:
  void SetUp() override {
    program = folder.path() / "program";
    books = folder.path() / "books";
    fs::create_directories(program);
    fs::create_directories(books);
    writeTemplate(program / "Fobrent.jar");
  }

  // Runs one start that chooses path; returns the messages it showed.
  std::vector<FakeRunUi::Message> run(const fs::path& path) {
    FakeRunUi ui(path.string());
    RunState state;
    state.programFolder = program;
    runConversion(ui, state);
    return ui.messages;
  }

  // Returns every entry under the program folder, recursively.
  std::set<std::string> programEntries() const {
    std::set<std::string> names;
    for (auto& item : fs::recursive_directory_iterator(program))
      names.insert(fs::relative(item.path(), program).string());
    return names;
  }

  // Expects the one message of a refused start and nothing written.
  void expectRefused(const std::vector<FakeRunUi::Message>& messages, const std::string& text,
                     const std::set<std::string>& before, const std::string& what) {
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_EQ(messages[0].text, text) << what;
    EXPECT_EQ(messages[0].caption, "Ошибка!!!") << what;
    EXPECT_EQ(programEntries(), before) << what << ": nothing is written";
  }

  TestFolder folder;
  fs::path program;
  fs::path books;
};

TEST_F(RobustRun, RefusesSourcesThatAreNoRegularFile) {
  ASSERT_EQ(mkfifo((books / "pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(books / "missing.txt", books / "dangling.txt");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (books / "socket.txt").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::set<std::string> before = programEntries();
  // A FIFO with no writer must not hang the start.
  for (const fs::path& path :
       {books / "pipe.txt", books / "dangling.txt", books / "socket.txt", fs::path("/dev/null")})
    expectRefused(run(path), "Не удалось найти исходный файл", before, path);
  close(sock);
}

TEST_F(RobustRun, RefusesASourceOf2GiBOrMoreUntouched) {
  fs::path huge = books / "huge.txt";
  writeBytes(huge, "");
  fs::resize_file(huge, int64_t{1} << 31);  // sparse: no disk is used
  expectRefused(run(huge), "Исходный файл слишком велик: книга должна быть меньше 2 ГБ",
                programEntries(), "2 GiB");
  EXPECT_EQ(fs::file_size(huge), uint64_t{1} << 31);
}

TEST_F(RobustRun, RefusesNamesThatWouldBreakTheDescriptor) {
  std::set<std::string> before = programEntries();
  for (const std::string& name :
       std::vector<std::string>{"war\n.txt", "war.txt\r", "tab\there", std::string("nul\x01", 4),
                                "del\x7f.txt", "MIDlet-Jar-URL: x.jar\nMIDlet-Name: x"}) {
    fs::path path = books / name;
    writeBytes(path, "text");
    expectRefused(run(path), "Имя исходного файла содержит управляющие символы", before, name);
  }
}

TEST_F(RobustRun, NamesWithoutControlCharactersMakeTheirBook) {
  for (const std::string& name : std::vector<std::string>{
           "my book.txt", "\"quoted\".txt", "it's.txt", "Война и мир.txt", "-leading-dash",
           "many.dots...txt", "back\\slash", std::string(240, 'n')}) {
    writeBytes(books / name, "text of " + name);
    ASSERT_EQ(run(books / name).size(), 1u) << name;
    fs::path book = program / "out" / name;
    ASSERT_TRUE(fs::exists(book / (name + ".jar"))) << name;
    std::string jad = readBytes(book / (name + ".jad"));
    EXPECT_NE(jad.find("\nMIDlet-Name: " + name + "\n"), std::string::npos) << name;
    EXPECT_NE(jad.find("\nMIDlet-Jar-URL: " + name + ".jar\n"), std::string::npos) << name;
  }
}

TEST_F(RobustRun, RefusesANameTooLongForTheTemporaryNames) {
  std::string name(241, 'n');
  writeBytes(books / name, "text");
  expectRefused(run(books / name), "Слишком длинное имя исходного файла", programEntries(),
                "241 bytes");
}

TEST_F(RobustRun, RefusesASourceUnderANameTheRunWritesOrDeletes) {
  fs::create_directories(program / "out" / ".left.txt.partial");
  // Each case: the file the source is, and the name the user chose for it (a hard link).
  const std::pair<fs::path, std::string> cases[] = {
      {program / "1", ""},  // two chunks: 0 and 1
      {program / "size", ""},
      {program / "Fobrent.jar", ""},
      {program / "w.txt.lst", "w.txt"},
      {program / "w.txt.jar", "w.txt"},
      {program / ".size.Ab12Cd", "w.txt"},  // a killed start's temporary, swept up
      {program / "w.txt.jar.x7Yz09", "w.txt"},
      {program / "out" / ".left.txt.partial" / "left.txt.jar", "left.txt"},
  };
  for (const auto& [file, linkName] : cases) {
    if (file.filename() != "Fobrent.jar") writeBytes(file, sampleBytes(20000));
    fs::path source = file;
    if (!linkName.empty()) {
      source = books / linkName;
      fs::create_hard_link(file, source);
    }
    std::string content = readBytes(file);
    expectRefused(run(source), messageText(Message::SourceInTheWay).text, programEntries(), file);
    EXPECT_EQ(readBytes(file), content) << file;
    if (!linkName.empty()) fs::remove(source);
    if (file.filename() != "Fobrent.jar") fs::remove(file);
  }
}

TEST_F(RobustRun, ConvertsASourceInTheProgramFolderUnderAChunkNameItDoesNotReach) {
  std::string content = sampleBytes(20000);  // two chunks: 0 and 1
  writeBytes(program / "2", content);
  ASSERT_EQ(run(program / "2").size(), 1u);
  EXPECT_TRUE(fs::exists(program / "out" / "2" / "2.jar"));
  EXPECT_EQ(readBytes(program / "2"), content);
}

// A screen that lets another start's lock go once the run says it waits for it.
class ReleasingUi : public FakeRunUi {
 public:
  ReleasingUi(std::string choice, int heldLock, std::function<void()> whileWaiting = {})
      : FakeRunUi(std::move(choice)), held_(heldLock), whileWaiting_(std::move(whileWaiting)) {}
  void showStage(const std::string& text) override {
    FakeRunUi::showStage(text);
    if (stages.back().text == texts::kWaiting && held_ >= 0) {
      // Nothing may have been written while the other start held the folder.
      writtenWhileWaiting = fs::exists("0") || fs::exists("out");
      if (whileWaiting_) whileWaiting_();
      close(held_);
      held_ = -1;
    }
  }
  bool writtenWhileWaiting = false;

 private:
  int held_;
  std::function<void()> whileWaiting_;
};

// Returns the bytes of entry name in the archive jar.
std::string entryOf(const fs::path& jar, const char* name) {
  int error = 0;
  zip_t* za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (za == nullptr) return "";
  zip_stat_t st;
  std::string data;
  if (zip_stat(za, name, 0, &st) == 0) {
    data.resize(st.size);
    zip_file_t* file = zip_fopen(za, name, 0);
    zip_fread(file, data.data(), st.size);
    zip_fclose(file);
  }
  zip_discard(za);
  return data;
}

TEST_F(RobustRun, CutsTheFileItCheckedThoughTheNameWasSwappedMeanwhile) {
  std::string checked = sampleBytes(20000);
  std::string other(20000, 'x');  // the same size: only its content tells it apart
  writeBytes(books / "war.txt", checked);
  writeBytes(books / "other", other);
  int held = open(program.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ReleasingUi ui((books / "war.txt").string(), held,
                 [&] { fs::rename(books / "other", books / "war.txt"); });
  RunState state;
  state.programFolder = program;

  runConversion(ui, state);

  fs::path jar = program / "out" / "war.txt" / "war.txt.jar";
  std::string cut = checked;
  std::replace(cut.begin(), cut.end(), '\x1e', '-');
  EXPECT_TRUE(entryOf(jar, "0") == cut.substr(0, 15360)) << "chunk 0 is the checked file's";
  EXPECT_TRUE(entryOf(jar, "1") == cut.substr(15360)) << "chunk 1 is the checked file's";
  EXPECT_EQ(readBytes(books / "war.txt"), other) << "the swapped-in file is left as it is";
}

TEST_F(RobustRun, WaitsForAnotherStartInTheSameFolderAndSaysSo) {
  writeBytes(books / "war.txt", sampleBytes(20000));
  int other = open(program.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  ReleasingUi ui((books / "war.txt").string(), other);
  RunState state;
  state.programFolder = program;

  runConversion(ui, state);

  std::vector<std::string> texts;
  for (const auto& stage : ui.stages) texts.push_back(stage.text);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], texts::kWaiting);
  EXPECT_EQ(texts[2], texts::kConnecting) << "the stage is shown again once the wait is over";
  EXPECT_FALSE(ui.writtenWhileWaiting);
  EXPECT_TRUE(fs::exists(program / "out" / "war.txt" / "war.txt.jar"));
}

// A screen that tries the folder's lock whenever the run shows a box.
class LockProbe : public FakeRunUi {
 public:
  using FakeRunUi::FakeRunUi;
  void showMessage(::Message message) override {
    FakeRunUi::showMessage(message);
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    freeWhenShown.push_back(flock(fd, LOCK_EX | LOCK_NB) == 0);
    close(fd);
  }
  std::vector<bool> freeWhenShown;
};

TEST_F(RobustRun, LetsTheFolderGoBeforeItsLastBox) {
  // The final message, and a refusal made while the lock was held.
  writeBytes(books / "war.txt", sampleBytes(20000));
  for (int start = 0; start < 2; ++start) {
    LockProbe ui((books / "war.txt").string());
    RunState state;
    state.programFolder = program;
    runConversion(ui, state);
    ASSERT_EQ(ui.freeWhenShown.size(), 1u);
    EXPECT_TRUE(ui.freeWhenShown[0]) << ui.messages[0].text << ": another start could go on";
  }
  // A failure: the error box comes after runConversion has thrown.
  writeBytes(books / "other.txt", sampleBytes(20000));
  fs::create_directory(program / "size");
  FakeRunUi ui((books / "other.txt").string());
  RunState state;
  state.programFolder = program;
  EXPECT_THROW(runConversion(ui, state), RunError);
  int fd = open(program.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "free before the error box";
  close(fd);
}

TEST_F(RobustRun, ClearsWhatAKilledStartLeftAndIsNotRefused) {
  writeBytes(books / "war.txt", sampleBytes(20000));
  fs::path staging = program / "out" / ".war.txt.partial";
  fs::create_directories(staging / "deeper");
  writeBytes(staging / "war.txt.jar", "half a jar");
  for (const char* left : {"0", "1", "size", "war.txt.lst", "war.txt.jar", ".size.Q1w2E3",
                           ".war.txt.jad.zz9ZZ9", "war.txt.jar.a1b2c3"})
    writeBytes(program / left, "left by a killed start");

  std::vector<FakeRunUi::Message> messages = run(books / "war.txt");

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Fobrent");
  EXPECT_EQ(programEntries(),
            (std::set<std::string>{"Fobrent.jar", "out", "out/war.txt", "out/war.txt/war.txt.jar",
                                   "out/war.txt/war.txt.jad"}));
}

TEST_F(RobustRun, AFailedRunTakesBackWhatItWrote) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  fs::create_directory(program / "size");  // stands where the size file must go
  FakeRunUi ui((books / "war.txt").string());
  RunState state;
  state.programFolder = program;
  EXPECT_THROW(runConversion(ui, state), RunError);
  EXPECT_EQ(state.step, 13);
  EXPECT_EQ(programEntries(), (std::set<std::string>{"Fobrent.jar", "size"}));
}

TEST_F(RobustRun, RefusesABookWhoseNamesAreTheProgramsOwnAndKeepsTheTemplate) {
  std::string original = readBytes(program / "Fobrent.jar");
  // "FOBRENT.jar" as one more name of the template: what a case-insensitive disk shows.
  fs::create_hard_link(program / "Fobrent.jar", program / "FOBRENT.jar");
  for (const char* name : {"Fobrent", "FOBRENT"}) {
    writeBytes(books / name, sampleBytes(40000));
    // A folder "size" would fail the run at step 13, and a failed run deletes BOOK.jar.
    for (bool sizeInTheWay : {false, true}) {
      if (sizeInTheWay) fs::create_directory(program / "size");
      std::set<std::string> before = programEntries();
      expectRefused(run(books / name), messageText(Message::ProgramName).text, before, name);
      EXPECT_EQ(readBytes(program / "Fobrent.jar"), original) << name;
      fs::remove(program / "size");
    }
  }
  // Another case is another book where the disk tells the names apart.
  writeBytes(books / "fobrent", "text");
  ASSERT_EQ(run(books / "fobrent").size(), 1u);
  EXPECT_TRUE(fs::exists(program / "out" / "fobrent" / "fobrent.jar"));
  EXPECT_EQ(readBytes(program / "Fobrent.jar"), original);
}

TEST_F(RobustRun, RefusesASourceThatSaysItIsEmptyButIsNot) {
  ASSERT_EQ(fs::file_size("/proc/cpuinfo"), 0u);
  std::set<std::string> before = programEntries();
  expectRefused(run("/proc/cpuinfo"), messageText(Message::SizeUnknown).text, before, "cpuinfo");
  // A truly empty file is still a book.
  writeBytes(books / "empty.txt", "");
  ASSERT_EQ(run(books / "empty.txt").size(), 1u);
  EXPECT_TRUE(fs::exists(program / "out" / "empty.txt" / "empty.txt.jar"));
}

TEST_F(RobustRun, SweepsWhatEarlierRunsOfOtherBooksLeft) {
  // Left by a start of "other.txt" that was killed while packing.
  for (int j = 0; j <= 7; ++j) writeBytes(program / std::to_string(j), "chunk");
  writeBytes(program / "size", "15360\r\n");
  writeBytes(program / "other.txt.lst", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nsize\r\n");
  for (const char* left : {"other.txt.jar", "other.txt.jad", ".other.txt.jar.Ab12Cd",
                           "other.txt.jar.x7Yz09", ".size.Q1w2E3", ".third.lst.Zz9Zz9"})
    writeBytes(program / left, "left");
  fs::create_directories(program / "out" / ".other.txt.partial" / "deeper");
  writeBytes(program / "out" / ".other.txt.partial" / "other.txt.jar", "half");
  // The user's own files, and what merely looks like ours.
  for (const char* kept : {"notes.lst", "readme.txt", "007", "x.jar", "Fobrent.lst"})
    writeBytes(program / kept, "0\r\nsize\r\n");
  writeBytes(program / "notes.lst", "my notes");
  fs::create_directories(program / "out" / "earlier.txt");
  writeBytes(program / "out" / "earlier.txt" / "earlier.txt.jar", "a finished book");
  writeBytes(books / "war.txt", sampleBytes(100));

  ASSERT_EQ(run(books / "war.txt").size(), 1u);

  EXPECT_EQ(
      programEntries(),
      (std::set<std::string>{"Fobrent.jar", "Fobrent.lst", "notes.lst", "readme.txt", "007",
                             "x.jar", "out", "out/earlier.txt", "out/earlier.txt/earlier.txt.jar",
                             "out/war.txt", "out/war.txt/war.txt.jar", "out/war.txt/war.txt.jad"}));
  EXPECT_EQ(readBytes(program / "notes.lst"), "my notes");
}

TEST_F(RobustRun, TheSweepNeverTakesTheSource) {
  // The source is one of the leftovers' names, beyond the chunks it is cut into itself.
  std::string content = sampleBytes(100);
  fs::create_directories(program / "out" / ".old.partial");
  for (const fs::path& source : {program / "out" / ".old.partial" / "kept.txt", program / "5"}) {
    writeBytes(source, content);
    ASSERT_EQ(run(source).size(), 1u) << source;
    EXPECT_EQ(readBytes(source), content) << source;
  }
}

}  // namespace

namespace {

TEST(FolderLock, AFolderThatCannotBeLockedIsNamedWithTheReason) {
  TestFolder folder;
  writeBytes("file", "not a folder");
  FolderLock lock;
  try {
    lock.tryTake("file");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), ENOTDIR);
    EXPECT_EQ(std::string(e.what()), "Не удалось заблокировать папку «" +
                                         (folder.path() / "file").string() + "»: Not a directory");
  }
  EXPECT_EQ(stepDescription(9), "блокировка папки программы") << "its own step in the error box";
}

}  // namespace
