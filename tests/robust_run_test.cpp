// The run's checks of the source, starts that run at once, what a killed start leaves for the
// next, and the user's files, which no start touches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "fake_run_ui.h"
#include "fs/run_error.h"
#include "run/run.h"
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

  // Runs one start that chooses path, its books in out (empty: out/ of the program folder);
  // returns the messages it showed.
  std::vector<FakeRunUi::Message> run(const fs::path& path, const fs::path& out = {}) {
    FakeRunUi ui(path.string());
    return run(ui, out);
  }
  // Takes the screen by reference so that a test can pass a SwappingUi and still look at it
  // afterwards. The state is new for each start, so what one start passes to the next is what lies
  // on disk.
  std::vector<FakeRunUi::Message> run(FakeRunUi& ui, const fs::path& out = {}) {
    RunState state;
    state.programFolder = program;
    state.outFolder = out;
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
    // A failed assertion here returns from this helper alone; the caller goes on with its next
    // case.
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
  // Opening a FIFO for reading normally blocks until a writer appears, so a run that opened it
  // plainly would hang here.
  ASSERT_EQ(mkfifo((books / "pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(books / "missing.txt", books / "dangling.txt");
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (books / "socket.txt").string();
  // The copy below adds no terminating NUL; the zeroed address supplies it, which holds as long as
  // the path is shorter than the array.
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
  // 1 << 31 is 2147483648 bytes, the smallest size that must be refused. The 64-bit type keeps the
  // shift from overflowing an int.
  fs::resize_file(huge, int64_t{1} << 31);  // sparse: no disk is used
  expectRefused(run(huge), "Исходный файл слишком велик: книга должна быть меньше 2 ГБ",
                programEntries(), "2 GiB");
  EXPECT_EQ(fs::file_size(huge), uint64_t{1} << 31);
}

// The descriptor holds one attribute per line, so a line break in the name would begin an
// attribute of its own, as the last name here tries with MIDlet-Name. Tab, 0x01 and 0x7f are
// refused along with the line breaks.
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

// The last name is 240 bytes long, the longest accepted; a test below refuses 241. The others hold
// characters that a shell or a careless path function might treat specially but that are ordinary
// in a file name.
TEST_F(RobustRun, NamesWithoutControlCharactersMakeTheirBook) {
  for (const std::string& name : std::vector<std::string>{
           "my book.txt", "\"quoted\".txt", "it's.txt", "Война и мир.txt", "-leading-dash",
           "many.dots...txt", "back\\slash", std::string(240, 'n')}) {
    writeBytes(books / name, "text of " + name);
    ASSERT_EQ(run(books / name).size(), 1u) << name;
    fs::path book = program / "out" / name;
    ASSERT_TRUE(fs::exists(book / (name + ".jar"))) << name;
    std::string jad = readBytes(book / (name + ".jad"));
    // The line feeds on both sides make the search match a whole line, so a name that was cut
    // short or extended would not be found.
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

// With a hard link the source and the file in the program folder are one file under two names. A
// run that wrote to, replaced or removed the old name would therefore damage the user's source,
// which the byte comparison of file would show. 20000 bytes make chunk 0 of 15360 and chunk 1 of
// 4640.
TEST_F(RobustRun, SourcesUnderNamesTheRunOnceUsedAreBooksAndStayAsTheyWere) {
  // Has to exist before the loop, as the last case writes its source into this folder.
  fs::create_directories(program / "out" / ".left.txt.partial");
  // Each case: the file the source is, and the name the user chose for it (a hard link).
  const std::pair<fs::path, std::string> cases[] = {
      {program / "1", ""},  // two chunks: 0 and 1
      {program / "size", ""},
      {program / "w.txt.lst", "w.txt"},
      {program / "u.txt.jar", "u.txt"},
      {program / ".size.Ab12Cd", "v.txt"},
      {program / "out" / ".left.txt.partial" / "left.txt.jar", "left.txt"},
  };
  for (const auto& [file, linkName] : cases) {
    writeBytes(file, sampleBytes(20000));
    fs::path source = file;
    if (!linkName.empty()) {
      // Without a link name the run is given the file in the program folder directly, and the book
      // takes that file's own name.
      source = books / linkName;
      fs::create_hard_link(file, source);
    }
    std::vector<FakeRunUi::Message> messages = run(source);
    ASSERT_EQ(messages.size(), 1u) << file;
    EXPECT_EQ(messages[0].caption, "Fobrent") << file << ": " << messages[0].text;
    EXPECT_EQ(readBytes(file), sampleBytes(20000)) << file;
    fs::path book = program / "out" / source.filename();
    EXPECT_TRUE(fs::is_regular_file(book / (source.filename().string() + ".jar"))) << file;
  }
}

// A screen that swaps the source's name for another file once the cut has begun.
class SwappingUi : public FakeRunUi {
 public:
  // Calls atStage when the stage text equals stage. The callback runs inside showStage, so the run
  // that owns this screen stands still at that point until it returns, which lets a test place
  // another event there without threads.
  SwappingUi(std::string choice, std::function<void()> atStage, std::string stage)
      : FakeRunUi(std::move(choice)), atStage_(std::move(atStage)), stage_(std::move(stage)) {}
  void showStage(const std::string& text) override {
    FakeRunUi::showStage(text);
    // The callback is taken out of the member before it is called, so it fires once even if the
    // same stage is shown again.
    if (text == stage_ && atStage_) std::exchange(atStage_, nullptr)();
  }

 private:
  std::function<void()> atStage_;
  std::string stage_;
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
  // Closes the archive without writing anything back to it.
  zip_discard(za);
  return data;
}

// Returns what the run cuts from sampleBytes(size) from byte from on.
std::string cutOf(size_t size, size_t from) {
  std::string cut = sampleBytes(size).substr(from);
  std::replace(cut.begin(), cut.end(), '\x1e', '-');
  return cut;
}

TEST_F(RobustRun, CutsTheFileItCheckedThoughTheNameWasSwappedMeanwhile) {
  std::string checked = sampleBytes(20000);
  std::string other(20000, 'x');  // the same size: only its content tells it apart
  writeBytes(books / "war.txt", checked);
  writeBytes(books / "other", other);
  // The rename happens when the splitting stage is shown, after the source was checked. The
  // checked file loses its name but lives on while it is held open, so the cut must read from the
  // open file; opening the name again would yield the x bytes.
  SwappingUi ui((books / "war.txt").string(),
                [&] { fs::rename(books / "other", books / "war.txt"); }, texts::kSplitting);
  run(ui);

  fs::path jar = program / "out" / "war.txt" / "war.txt.jar";
  std::string cut = checked;
  std::replace(cut.begin(), cut.end(), '\x1e', '-');
  // Compared with EXPECT_TRUE and == so that a failure does not print thousands of bytes.
  EXPECT_TRUE(entryOf(jar, "0") == cut.substr(0, 15360)) << "chunk 0 is the checked file's";
  EXPECT_TRUE(entryOf(jar, "1") == cut.substr(15360)) << "chunk 1 is the checked file's";
  EXPECT_EQ(readBytes(books / "war.txt"), other) << "the swapped-in file is left as it is";
}

TEST_F(RobustRun, TwoStartsOfOneBookEndWithOneWholeBookAndM2ForTheOther) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  // The second start runs whole while the first one is about to put its book in place.
  std::vector<FakeRunUi::Message> second;
  // The second start runs from beginning to end inside the first one's showStage, so the order is
  // the same each time: the second puts its book in place, then the first goes on and finds the
  // name taken.
  SwappingUi first((books / "war.txt").string(), [&] { second = run(books / "war.txt"); },
                   texts::kForming);
  std::vector<FakeRunUi::Message> firstMessages = run(first);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].caption, "Fobrent");
  ASSERT_EQ(firstMessages.size(), 1u);
  EXPECT_EQ(firstMessages[0].text, "Книга с таким именем уже существует");
  // The full set of entries is compared, so a leftover work folder of either start, or a second
  // copy of the book, fails the test.
  EXPECT_EQ(programEntries(),
            (std::set<std::string>{"Fobrent.jar", "out", "out/war.txt", "out/war.txt/war.txt.jar",
                                   "out/war.txt/war.txt.jad"}))
      << "neither start left its work folder";
  EXPECT_TRUE(entryOf(program / "out" / "war.txt" / "war.txt.jar", "2") == cutOf(40000, 30720))
      << "the book is whole";
}

TEST_F(RobustRun, AStartNeverSweepsTheFolderOfARunStillAtWork) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  writeBytes(books / "peace.txt", sampleBytes(20000));
  std::vector<FakeRunUi::Message> second;
  // At this stage the first start already has its chunks in its work folder. The second start, for
  // another book, clears what dead starts left behind and must recognise that this folder is still
  // in use.
  SwappingUi first((books / "war.txt").string(), [&] { second = run(books / "peace.txt"); },
                   texts::kWriting);
  std::vector<FakeRunUi::Message> firstMessages = run(first);
  ASSERT_EQ(firstMessages.size(), 1u);
  EXPECT_EQ(firstMessages[0].caption, "Fobrent") << firstMessages[0].text;
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].caption, "Fobrent") << second[0].text;
  // Looks at the last chunk: had the work folder been swept, the first start could not have packed
  // it.
  EXPECT_TRUE(entryOf(program / "out" / "war.txt" / "war.txt.jar", "2") == cutOf(40000, 30720))
      << "the book is whole";
  EXPECT_EQ(programEntries().count("out/peace.txt/peace.txt.jad"), 1u);
}

TEST_F(RobustRun, AKilledStartsWorkFolderIsSweptByTheNextStart) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  EXPECT_EXIT(
      {
        SwappingUi ui((books / "war.txt").string(), [] { _exit(3); }, texts::kWriting);
        run(ui);
      },
      testing::ExitedWithCode(3), "");
  std::set<std::string> left = programEntries();
  ASSERT_EQ(std::count_if(left.begin(), left.end(),
                          [](const std::string& e) { return e.ends_with("/war.txt.jar.part"); }),
            1)
      << "the killed start left its archive begun in its work folder";

  std::vector<FakeRunUi::Message> messages = run(books / "war.txt");

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "Fobrent");
  EXPECT_EQ(programEntries(),
            (std::set<std::string>{"Fobrent.jar", "out", "out/war.txt", "out/war.txt/war.txt.jar",
                                   "out/war.txt/war.txt.jad"}));
}

// Returns every entry under dir with what it holds: a file's bytes, a link's target.
std::map<std::string, std::string> contentsUnder(const fs::path& dir) {
  std::map<std::string, std::string> found;
  for (auto& item : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(item.path(), dir).string();
    // Links are tested first, by their own status, because is_regular_file follows a link and
    // would take one that leads to a file for the file itself.
    if (fs::is_symlink(item.symlink_status()))
      found[name] = "-> " + fs::read_symlink(item.path()).string();
    else if (item.is_regular_file())
      found[name] = readBytes(item.path());
    else
      found[name] = "folder";
  }
  return found;
}

TEST_F(RobustRun, TheUsersFilesSurviveEveryStartByteForByte) {
  // The user's files where the run works, named as its pieces, its size file, its temporaries
  // and its books once were: chunks of the book's range, a large one and a link among them.
  fs::path shelf = folder.path() / "shelf";
  writeBytes(books / "kept.txt", "what the link leads to");
  struct Case {
    const char* what;
    fs::path out;  // empty: out/ of the program folder
    bool fails;
  };
  const Case cases[] = {
      {"the dialog's place, a book made", {}, false},
      {"the dialog's place, a failed run", {}, true},
      {"a folder of books of the user's, a book made", shelf, false},
      {"a folder of books of the user's, a failed run", shelf, true},
  };
  // 8 * 15360 + 5 is 122885 bytes, so the chunks are numbered 0 to 8 and the planted files 0, 1,
  // 2, 3, 5 and 8 bear the names of real chunks.
  writeBytes(books / "war.txt", sampleBytes(8 * 15360 + 5));  // chunks 0..8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The planted files lie in place and the books go to out. With the default these are the
    // program folder and its out subfolder; with the shelf both are the same folder, so the user's
    // files lie right beside the new book.
    fs::path place = c.out.empty() ? program : c.out;
    fs::path out = c.out.empty() ? program / "out" : c.out;
    fs::create_directories(out / ".war.txt.partial");
    writeBytes(out / ".war.txt.partial" / "war.txt.jar", "a user's folder");
    fs::create_directories(out / ".X.partial");
    writeBytes(out / ".X.partial" / "x", "x");
    for (const char* name : {"0", "1", "2", "8", "size", "game.jar.backup", "war.txt.jar",
                             "war.txt.jad", ".size.Ab12Cd", "war.txt.jar.x7Yz09"})
      writeBytes(place / name, std::string("the user's ") + name);
    // Much longer than a chunk, so writing a chunk over it, with or without truncating it first,
    // would change its bytes.
    writeBytes(place / "5", sampleBytes(100000));
    writeBytes(place / "war.txt.lst", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nsize\r\n");
    // Bears the name of chunk 3: a write through the link would change kept.txt, which is read
    // again after the run.
    fs::create_symlink(books / "kept.txt", place / "3");
    // Taking the template away makes the run fail at step 12. It is moved before the snapshot, so
    // its absence does not count as a change.
    if (c.fails) fs::rename(program / "Fobrent.jar", folder.path() / "template.jar");
    const std::map<std::string, std::string> before = contentsUnder(place);

    FakeRunUi ui((books / "war.txt").string());
    RunState state;
    state.programFolder = program;
    state.outFolder = c.out;
    if (c.fails) {
      EXPECT_THROW(runConversion(ui, state), RunError);
      EXPECT_EQ(state.step, 12);
    } else {
      runConversion(ui, state);
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].caption, "Fobrent") << ui.messages[0].text;
    }

    std::map<std::string, std::string> after = contentsUnder(place);
    fs::path book = fs::relative(out / "war.txt", place);
    // The book's folder is the one addition allowed: erase returns 1 when it was there and 0 when
    // it was not, so this also checks that a failed run left none.
    EXPECT_EQ(after.erase(book.string()), c.fails ? 0u : 1u);
    // The slash matters on the shelf, where the book is "war.txt": "war.txt/war.txt.jar" belongs
    // to the new book and is dropped, while the user's own "war.txt.jar" stays in the comparison.
    std::erase_if(after,
                  [&](const auto& entry) { return entry.first.starts_with(book.string() + "/"); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(readBytes(books / "kept.txt"), "what the link leads to");
    // Returns the template and clears both places, so that the next case starts from the same
    // folders as this one.
    if (c.fails) fs::rename(folder.path() / "template.jar", program / "Fobrent.jar");
    fs::remove_all(shelf);
    fs::remove_all(program / "out");
    for (auto& item : fs::directory_iterator(program))
      if (item.path().filename() != "Fobrent.jar") fs::remove_all(item.path());
  }
}

TEST_F(RobustRun, AFailedRunTakesBackTheFolderOfBooksItMade) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  fs::remove(program / "Fobrent.jar");
  for (const fs::path& out : {fs::path(), folder.path() / "shelf"}) {
    SCOPED_TRACE(out);
    FakeRunUi ui((books / "war.txt").string());
    RunState state;
    state.programFolder = program;
    state.outFolder = out;
    EXPECT_THROW(runConversion(ui, state), RunError);
    // The template was removed above, so an empty set means that the failed run also took away the
    // out folder it had created.
    EXPECT_EQ(programEntries(), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(folder.path() / "shelf"));
  }
}

// The run may create the folder for books itself but not the folders above it, so a mistyped path
// ends in an error instead of a new tree.
TEST_F(RobustRun, AFolderOfBooksWhoseParentIsMissingIsAnErrorBeforeTheCut) {
  writeBytes(books / "war.txt", sampleBytes(40000));
  fs::path shelf = folder.path() / "no" / "such" / "shelf";
  FakeRunUi ui((books / "war.txt").string());
  RunState state;
  state.programFolder = program;
  state.outFolder = shelf;
  try {
    runConversion(ui, state);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FolderError");
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()), "Не удалось создать папку для книг «" + shelf.string() +
                                         "»: нет папки «" + shelf.parent_path().string() + "»");
  }
  // The step and the last position, 10, show that the error came while the work folder was being
  // made, before the source was split.
  EXPECT_EQ(state.step, 8);
  EXPECT_EQ(stepDescription(8), "создание рабочей папки");
  EXPECT_EQ(ui.positions.back(), 10) << "before the cut";
  EXPECT_FALSE(fs::exists(folder.path() / "no"));
  EXPECT_EQ(programEntries(), std::set<std::string>{"Fobrent.jar"});
}

TEST_F(RobustRun, ABookFolderThatWouldBeTheSourceItselfIsSaidSo) {
  writeBytes(books / "war.txt", sampleBytes(100));
  std::set<std::string> before = programEntries();
  // The books' folder is the one that holds the source, so the new book's folder would have to be
  // books/war.txt, which is the source file itself.
  std::vector<FakeRunUi::Message> messages = run(books / "war.txt", books);
  expectRefused(messages, "Папкой книги стал бы сам исходный файл.\nУкажите для книг другую папку",
                before, "--out is the source's folder");
  EXPECT_EQ(readBytes(books / "war.txt"), sampleBytes(100));
  // Another file of that name there is a book that exists, as always.
  fs::create_directories(folder.path() / "other");
  // Same file name but a different file: books/war.txt is now just a name already taken, so the
  // usual message for an existing book is expected.
  writeBytes(folder.path() / "other" / "war.txt", "another");
  expectRefused(run(folder.path() / "other" / "war.txt", books),
                "Книга с таким именем уже существует", before, "another file");
}

TEST_F(RobustRun, RefusesASourceThatSaysItIsEmptyButIsNot) {
  // The test relies on this file reporting a size of 0 although reading it gives text; where that
  // does not hold, it stops here.
  ASSERT_EQ(fs::file_size("/proc/cpuinfo"), 0u);
  std::set<std::string> before = programEntries();
  expectRefused(run("/proc/cpuinfo"), messageText(Message::SizeUnknown).text, before, "cpuinfo");
  // A truly empty file is still a book.
  writeBytes(books / "empty.txt", "");
  // The size alone therefore cannot decide the refusal: an ordinary file of 0 bytes reports the
  // same size and must still become a book.
  ASSERT_EQ(run(books / "empty.txt").size(), 1u);
  EXPECT_TRUE(fs::exists(program / "out" / "empty.txt" / "empty.txt.jar"));
}

}  // namespace
