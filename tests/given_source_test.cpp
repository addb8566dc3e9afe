#include "run/given_source.h"

#include <gtest/gtest.h>

#include "fake_run_ui.h"
#include "test_folder.h"

namespace fs = std::filesystem;

namespace {

// A program folder with the template, and a book beside it; the screen's own dialog would
// answer with a file that must never be taken.
class GivenSource : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder.path() / "program");
    writeTemplate(folder.path() / "program" / "Fobrent.jar");
    state.programFolder = folder.path() / "program";
    writeBytes(folder.path() / "other.txt", "the dialog's choice");
  }

  TestFolder folder;
  RunState state;
  // Must stay below folder: members are initialised in order of declaration, and this initialiser
  // already uses the folder's path.
  FakeRunUi screen{(folder.path() / "other.txt").string()};
};

}  // namespace

TEST_F(GivenSource, TheRunMakesTheGivenBookWithoutAskingAndShowsAllOnTheScreen) {
  // 7 bytes over one 15360-byte chunk, so the cut yields a full chunk and a short one.
  writeBytes(folder.path() / "war.txt", sampleBytes(15360 + 7));
  GivenSourceUi ui(screen, (folder.path() / "war.txt").string());

  runConversion(ui, state);

  EXPECT_TRUE(screen.dialogFolder.empty()) << "the dialog was asked";
  EXPECT_TRUE(fs::exists(folder.path() / "program" / "out" / "war.txt" / "war.txt.jar"));
  EXPECT_FALSE(fs::exists(folder.path() / "program" / "out" / "other.txt"));
  EXPECT_EQ(screen.stages.front().text, "Подключение к текстовому файлу");
  EXPECT_EQ(screen.stages.back(), (FakeRunUi::Stage{"Завершение работы", 200}));
  EXPECT_EQ(screen.positions.back(), kProgressMaximum);
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0].caption, "Fobrent");
}

TEST_F(GivenSource, AGivenNameThatIsNoFileIsRefusedOnTheScreen) {
  fs::create_directories(folder.path() / "shelf");
  for (const std::string& given : {std::string(), (folder.path() / "absent.txt").string(),
                                   (folder.path() / "shelf").string()}) {
    FakeRunUi refused{(folder.path() / "other.txt").string()};
    GivenSourceUi ui(refused, given);
    // A state of its own for each name, so nothing a refused run left in it can affect the next
    // one.
    RunState fresh;
    fresh.programFolder = state.programFolder;

    runConversion(ui, fresh);

    ASSERT_EQ(refused.messages.size(), 1u) << given;
    EXPECT_EQ(refused.messages[0].text, "Не удалось найти исходный файл") << given;
    EXPECT_TRUE(refused.dialogFolder.empty()) << given;
  }
  // Checked once after the loop: none of the three refusals, for the empty name, the absent file
  // or the folder, may have created the folder for books.
  EXPECT_FALSE(fs::exists(folder.path() / "program" / "out"));
}

TEST_F(GivenSource, ARefusalNamesTheFileAsTypedAndTheChecksWordsKeepTheirOwn) {
  GivenSourceUi ui(screen, "/w/books/../absent.txt", "books/../absent.txt");
  ui.showMessage(Message::NoSource);
  ui.showEnd({Message::NotABook, "Файл «/w/absent.txt» — PDF, а не книга"});
  ui.showMessage(Message::BookExists);
  ui.showMessage(Message::Done);
  ASSERT_EQ(screen.ends.size(), 4u);
  EXPECT_EQ(screen.ends[0].file, "absent.txt");
  EXPECT_EQ(screen.ends[1].file, "") << "the sentence names it";
  EXPECT_EQ(screen.ends[1].sentence, "Файл «absent.txt» — PDF, а не книга");
  EXPECT_EQ(screen.ends[2].file, "") << "M2 names the book's folder instead";
  EXPECT_EQ(screen.ends[3].file, "");
  // Chosen in the dialog, not typed: M1 stays as it has always been.
  GivenSourceUi chosen(screen, "/w/absent.txt");
  chosen.showMessage(Message::NoSource);
  EXPECT_EQ(screen.ends.back().file, "");
}

TEST_F(GivenSource, AFailureReachesTheScreen) {
  GivenSourceUi ui(screen, "/books/war.txt");
  ui.showFailure("FileCreateError", 10, "нет места");
  EXPECT_EQ(screen.failures,
            (std::vector<FakeRunUi::Failure>{{"FileCreateError", 10, "нет места"}}));
}

TEST(AbsoluteFromStart, ResolvesAgainstTheWorkingFolderOfTheStart) {
  TestFolder folder;
  const fs::path here = fs::current_path();
  struct Case {
    std::string given;
    fs::path expected;
  };
  // Paths compare element by element, so the second case also requires that ".." is kept and not
  // folded away. The empty name stays empty instead of turning into the working folder.
  for (const Case& c : std::initializer_list<Case>{
           {"war.txt", here / "war.txt"},
           {"books/../war.txt", here / "books/../war.txt"},
           {"/books/war.txt", "/books/war.txt"},
           {"", ""},
       }) {
    EXPECT_EQ(absoluteFromStart(c.given), c.expected) << c.given;
  }
}
