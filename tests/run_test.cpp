#include "run/run.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <set>

#include "fake_run_ui.h"
#include "fs/run_error.h"
#include "package/deflate_pool.h"
#include "run_fixture.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns the attributes of a manifest or descriptor text, continuation lines joined.
std::map<std::string, std::string> attributes(const std::string& text) {
  // Walks the text line by line while last names the attribute stored most recently, so that a
  // line starting with a space can be appended to it. "MIDlet-Name: my bo", a line end and " ok"
  // thus give "my book".
  std::map<std::string, std::string> found;
  std::string last;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // CRLF is stepped over as one line end, a lone CR or LF likewise. When the text lacks a final
    // line end, at moves past its size and the loop stops.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (!line.empty() && line[0] == ' ' && !last.empty()) {
      found[last] += line.substr(1);
    } else if (size_t colon = line.find(": "); colon != std::string::npos) {
      // The first colon followed by a space splits the line, so a value may hold further colons. A
      // blank line has none and is skipped.
      last = line.substr(0, colon);
      found[last] = line.substr(colon + 2);
    }
  }
  return found;
}

// Returns the name and text of the archive's first entry.
std::pair<std::string, std::string> firstEntry(const fs::path& jar) {
  int error = 0;
  zip_t* za = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  EXPECT_NE(za, nullptr);
  // EXPECT_NE only records the failure, so without this return the calls below would work on a
  // null archive.
  if (za == nullptr) return {};
  zip_stat_t st;
  zip_stat_index(za, 0, 0, &st);
  std::string data(st.size, '\0');
  zip_file_t* file = zip_fopen_index(za, 0, 0);
  zip_fread(file, data.data(), st.size);
  zip_fclose(file);
  // st.name points into memory the archive owns, so the name is copied before zip_discard, which
  // closes the archive without writing anything back.
  std::pair<std::string, std::string> entry{st.name, data};
  zip_discard(za);
  return entry;
}

// Returns the jar's bytes with the entries' modification times zeroed: the times record when
// the pieces were cut, everything else is the package.
std::string withoutTimes(const fs::path& jar) {
  std::string data = readBytes(jar);
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(data[at])) |
           static_cast<size_t>(static_cast<unsigned char>(data[at + 1])) << 8;
  };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The end record is searched from the back, and the rest is reached through it: its offset 16
  // holds where the central directory starts, its offset 10 how many entries there are.
  const size_t end = data.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) return {};
  size_t at = u32(end + 16);
  for (size_t i = 0, count = u16(end + 10); i < count && at + 46 <= data.size(); ++i) {
    // Time and date, two bytes each, lie at offset 12 of a directory header and at offset 10 of
    // the entry's local header. Both copies must be cleared, or packages cut at different moments
    // would still differ.
    data.replace(at + 12, 4, 4, '\0');
    const size_t local = u32(at + 42);
    if (local + 14 <= data.size()) data.replace(local + 10, 4, 4, '\0');
    // A directory header is 46 fixed bytes and then a name, an extra field and a comment of
    // varying length. With a 20-byte name and nothing else the next header is 66 bytes on.
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return data;
}

// The run of the fixture, with a look at the program folder.
class Run : public RunFixture {
 protected:
  // Returns the names in the program folder.
  std::set<std::string> programFiles() const { return namesIn(program); }
};

TEST_F(Run, ConvertsABookOutsideTheProgramFolder) {
  std::string source = sampleBytes(2 * 15360 + 100);
  fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, source);
  FakeRunUi ui(path.string());

  runConversion(ui, state);

  EXPECT_EQ(ui.dialogFolder, program);
  EXPECT_EQ(state.names.book, "war.txt");
  // 30820 bytes make two full chunks of 15360, numbered 0 and 1, and a third with the remaining
  // 100, so the last chunk is number 2.
  EXPECT_EQ(state.split.sourceSize, 2 * 15360 + 100);
  EXPECT_EQ(state.split.lastChunk, 2);
  EXPECT_EQ(state.split.chunkFill, 100);
  // Comparing the whole set also shows that no work folder or temporary file stays behind.
  EXPECT_EQ(programFiles(), (std::set<std::string>{"Fobrent.jar", "out"}));
  fs::path book = program / "out" / "war.txt";
  std::set<std::string> bookFiles;
  for (auto& item : fs::directory_iterator(book)) bookFiles.insert(item.path().filename());
  EXPECT_EQ(bookFiles, (std::set<std::string>{"war.txt.jar", "war.txt.jad"}));
  std::string jad = readBytes(book / "war.txt.jad");
  EXPECT_NE(
      jad.find("MIDlet-Jar-Size: " + std::to_string(fs::file_size(book / "war.txt.jar")) + "\n"),
      std::string::npos);
  EXPECT_EQ(readBytes(path), source) << "the source is never changed";
}

TEST_F(Run, ShowsEveryStageAtItsCheckpoint) {
  fs::path path = folder.path() / "books" / "eight";
  writeBytes(path, "12345678");
  FakeRunUi ui(path.string());

  runConversion(ui, state);

  using S = FakeRunUi::Stage;
  EXPECT_EQ(ui.stages, (std::vector<S>{{"Подключение к текстовому файлу", 0},
                                       {"Разбивка на куски по 15kb", 10},
                                       {"Поготовка к записи в конечный файл", 110},
                                       {"Запись в конечный файл", 150},
                                       {"Формирование папки с книгой", 180},
                                       {"Удаление временных файлов", 190},
                                       {"Завершение работы", 200}}));
  // The positions from 22 to 110 come from the cutting, where each of the eight bytes adds 12.5 to
  // the starting 10. The closing 200 is expected twice.
  EXPECT_EQ(ui.positions, (std::vector<int>{10, 22, 35, 48, 60, 72, 85, 98, 110, 120, 130, 140, 150,
                                            160, 170, 180, 190, 200, 200}));
  ASSERT_EQ(ui.messages.size(), 1u);
  // LF comes before CR between the two sentences.
  EXPECT_EQ(ui.messages[0], (FakeRunUi::Message{"Обработка завершена.\n\rРезультат работы в папке ",
                                                "Fobrent", 200}));
}

TEST_F(Run, RefusesANameThatIsNoFile) {
  // Something of this name does exist, so a bare existence check would accept it as a source.
  fs::create_directories(folder.path() / "books" / "folder.txt");
  const std::string cases[] = {
      "",  // cancelled
      (folder.path() / "books" / "missing.txt").string(),
      (folder.path() / "books" / "folder.txt").string(),
  };
  for (const std::string& choice : cases) {
    FakeRunUi ui(choice);
    RunState fresh;
    fresh.programFolder = program;
    runConversion(ui, fresh);
    ASSERT_EQ(ui.messages.size(), 1u) << choice;
    EXPECT_EQ(ui.messages[0],
              (FakeRunUi::Message{"Не удалось найти исходный файл", "Ошибка!!!", 10}))
        << choice;
    EXPECT_EQ(programFiles(), std::set<std::string>{"Fobrent.jar"}) << "nothing is written";
  }
}

TEST_F(Run, RefusesABookThatExistsAndLeavesItAlone) {
  // A book folder holding just an old descriptor is enough for a refusal; no jar has to be there.
  fs::create_directories(program / "out" / "war.txt");
  writeBytes(program / "out" / "war.txt" / "war.txt.jad", "old");
  fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, "new text");
  FakeRunUi ui(path.string());

  runConversion(ui, state);

  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            (FakeRunUi::Message{"Книга с таким именем уже существует", "Ошибка!!!", 10}));
  EXPECT_EQ(readBytes(program / "out" / "war.txt" / "war.txt.jad"), "old");
  EXPECT_EQ(programFiles(), (std::set<std::string>{"Fobrent.jar", "out"}));
}

TEST_F(Run, KeepsSpacesAndExtensionInTheBookName) {
  fs::path path = folder.path() / "books" / "my book.v2.txt";
  writeBytes(path, "text");
  FakeRunUi ui(path.string());
  runConversion(ui, state);
  fs::path book = program / "out" / "my book.v2.txt";
  EXPECT_TRUE(fs::exists(book / "my book.v2.txt.jar"));
  std::string jad = readBytes(book / "my book.v2.txt.jad");
  EXPECT_NE(jad.find("MIDlet-Jar-URL: my book.v2.txt.jar\nMIDlet-Name: my book.v2.txt\n"),
            std::string::npos);
}

TEST_F(Run, MissingTemplateEndsTheRunWithAnError) {
  // SetUp has put the template in place, so it is taken away again to make the copy fail during
  // the run.
  fs::remove(program / "Fobrent.jar");
  fs::path path = folder.path() / "books" / "war.txt";
  writeBytes(path, "text");
  FakeRunUi ui(path.string());
  try {
    runConversion(ui, state);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.kind(), "FileCopyError");
    // The run works on the caller's state, which therefore still tells after the throw how far it
    // came.
    EXPECT_EQ(state.step, 12);
  }
  EXPECT_TRUE(ui.messages.empty()) << "no final message after a failure";
}

TEST_F(Run, ManifestAgreesWithTheDescriptor) {
  fs::path path = folder.path() / "books" / "Война и мир, том 1.txt";
  writeBytes(path, sampleBytes(40000));
  FakeRunUi ui(path.string());
  runConversion(ui, state);

  fs::path book = program / "out" / path.filename();
  auto [name, manifest] = firstEntry(book / (path.filename().string() + ".jar"));
  EXPECT_EQ(name, "META-INF/MANIFEST.MF") << "the manifest stays the first entry";
  auto inJar = attributes(manifest);
  auto inJad = attributes(readBytes(book / (path.filename().string() + ".jad")));
  // The name is first checked against the real one, since an attribute absent from both texts
  // would read as empty twice and compare equal below.
  EXPECT_EQ(inJad["MIDlet-Name"], path.filename().string());
  for (const char* key : {"MIDlet-Name", "MIDlet-Vendor", "MIDlet-Version", "MIDlet-1"})
    EXPECT_EQ(inJar[key], inJad[key]) << key;
  EXPECT_EQ(inJar["MicroEdition-Profile"], "MIDP-2.0") << "other attributes are kept";
}

TEST_F(Run, NamesLikeTheProgramsOwnAreBooksAsAnyOther) {
  // The run's own files live in a folder of its own, so no book name can meet them.
  const std::string original = readBytes(program / "Fobrent.jar");
  for (const char* name : {".war.txt.partial", "Fobrent", "size", "0", ".fobrent-Ab12Cd"}) {
    fs::path other = folder.path() / "books" / name;
    // 20000 bytes are cut into chunks 0 and 1, so the book called 0 has the same name as one of
    // its own chunks.
    writeBytes(other, sampleBytes(20000));
    FakeRunUi plain(other.string());
    RunState fresh;
    fresh.programFolder = program;
    runConversion(plain, fresh);
    ASSERT_EQ(plain.messages.size(), 1u) << name;
    // A finished conversion is told by this caption; a refusal would carry "Ошибка!!!" and also
    // leave exactly one message.
    EXPECT_EQ(plain.messages[0].caption, "Fobrent") << name;
    EXPECT_TRUE(fs::is_regular_file(program / "out" / name / (std::string(name) + ".jar"))) << name;
  }
  EXPECT_EQ(programFiles(), (std::set<std::string>{"Fobrent.jar", "out"}));
  EXPECT_EQ(readBytes(program / "Fobrent.jar"), original) << "the template is only read";
}

TEST_F(Run, PlainTextPackageStaysAsItWas) {
  // The checksum of this book's package, times aside, as the program made it before it took
  // documents: a plain text book's jar must not change by a byte.
  fs::path path = folder.path() / "books" / "plain.txt";
  std::string text;
  for (int i = 0; text.size() < 40000; ++i)
    text += "Глава " + std::to_string(i) + "\r\n\r\nВсё смешалось в доме Облонских.\r\n";
  writeBytes(path, text);
  FakeRunUi ui(path.string());
  runConversion(ui, state);
  fs::path book = program / "out" / "plain.txt";
  const std::string jar = withoutTimes(book / "plain.txt.jar");
  // Size and checksum cover the whole jar, so a change in entry order, compression or manifest
  // text shows up here too.
  EXPECT_EQ(jar.size(), 2236u);
  EXPECT_EQ(crcOf(jar.data(), jar.size()), 2523261343u);
  // Only the jar's size is taken from disk. The rest is literal, down to the LF after the last
  // attribute and the CRLF that follows it.
  EXPECT_EQ(readBytes(book / "plain.txt.jad"),
            "MIDlet-1: Fobrent, Fobrent.png, Fobrent\nMIDlet-Jar-Size: " +
                std::to_string(fs::file_size(book / "plain.txt.jar")) +
                "\nMIDlet-Jar-URL: plain.txt.jar\nMIDlet-Name: plain.txt\nMIDlet-Vendor: "
                "Zorq\nMIDlet-Version: 2.1\n\r\n");
}

TEST(BookName, IsTheLastPathComponent) {
  EXPECT_EQ(bookNameOf("/home/u/war.txt"), "war.txt");
  EXPECT_EQ(bookNameOf("war.txt"), "war.txt");
  // Only '/' separates folders here: backslashes and colons belong to the name.
  EXPECT_EQ(bookNameOf("/b/c:\\d.txt"), "c:\\d.txt");
}

}  // namespace
