// A book placed through an "out" that links to another file system, as a card or a stick.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "fake_run_ui.h"
#include "run/run.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A tmpfs of its own at path, unmounted when this ends.
class Card {
 public:
  // Mounting needs rights that an ordinary user usually lacks, so a failure is recorded for the
  // test to ask about and is not thrown.
  explicit Card(const fs::path& path) : path_(path) {
    fs::create_directories(path);
    mounted_ = ::mount("fobrent-card", path.c_str(), "tmpfs", 0, "size=16m") == 0;
    // errno is read at once, before another call can overwrite it.
    if (!mounted_) reason_ = std::strerror(errno);
  }
  ~Card() {
    // MNT_DETACH takes the mount out of the tree even while something in it is still open. The
    // card is declared after the test folder, so it is unmounted before that folder's destructor
    // runs.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  fs::path path_;
  bool mounted_ = false;
  std::string reason_;
};

TEST(CrossDevice, ABookIsPlacedOnAnotherFileSystem) {
  TestFolder folder;
  Card card(folder.path() / "card");
  if (!card.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << card.reason();
  fs::path program = folder.path() / "program";
  fs::create_directories(program);
  writeTemplate(program / "Fobrent.jar");
  // A rename cannot cross file systems and fails with EXDEV, so with this link the book has to be
  // copied into place.
  fs::create_directory_symlink(folder.path() / "card", program / "out");
  std::string text = sampleBytes(40000);
  writeBytes(folder.path() / "war.txt", text);
  FakeRunUi ui((folder.path() / "war.txt").string());
  RunState state;
  state.programFolder = program;

  runConversion(ui, state);

  // An ASSERT, because the next line reads the first message.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Fobrent");
  fs::path book = folder.path() / "card" / "war.txt";
  std::set<std::string> onCard;
  for (auto& item : fs::recursive_directory_iterator(folder.path() / "card"))
    onCard.insert(fs::relative(item.path(), folder.path() / "card").string());
  EXPECT_EQ(onCard,
            (std::set<std::string>{"war.txt", "war.txt/war.txt.jar", "war.txt/war.txt.jad"}))
      << "no temporary of the copy is left";
  std::string jad = readBytes(book / "war.txt.jad");
  // The size in the jad must equal that of the jar as it lies on the card, after the copy.
  EXPECT_NE(jad.find("MIDlet-Jar-Size: " + std::to_string(fs::file_size(book / "war.txt.jar"))),
            std::string::npos);
  std::set<std::string> inProgram;
  for (auto& item : fs::directory_iterator(program)) inProgram.insert(item.path().filename());
  EXPECT_EQ(inProgram, (std::set<std::string>{"Fobrent.jar", "out"})) << "the moved files are gone";
}

}  // namespace
