#include "cli/console_run_ui.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

ConsoleOptions quietly(bool quiet) {
  ConsoleOptions options;
  options.quiet = quiet;
  return options;
}

// The carriage return goes back to the first column and ESC [ K erases to the end of the line, so
// a shorter text leaves no tail of the longer one before it.
constexpr char kClear[] = "\r\033[K";

// The run of a book whose folder is folder.
RunState runOf(const std::filesystem::path& folder) {
  RunState state;
  state.names.folder = folder;
  return state;
}

// Plays a short run on the screen: a stage, a few positions, then the end the run gives.
std::string play(int width, void (*end)(ConsoleRunUi&), bool* made = nullptr) {
  std::ostringstream out;
  const RunState state = runOf("/p/out/war.txt");
  ConsoleRunUi ui("/books/war.txt", "war.txt", out, width);
  ui.follow(state);
  ui.showStage("Разбивка");
  ui.showPosition(10);
  ui.showPosition(11);  // the same percent: not drawn again
  ui.showPosition(200);
  end(ui);
  if (made) *made = ui.made();
  return out.str();
}

}  // namespace

TEST(ConsoleRunUi, GivesTheSourceFromTheCommandLine) {
  std::ostringstream out;
  ConsoleRunUi ui("/books/war.txt", "war.txt", out, 0);
  EXPECT_EQ(ui.chooseSource("/elsewhere"), "/books/war.txt");
}

TEST(ConsoleRunUi, WithoutTerminalEachBookIsOneLine) {
  struct Case {
    const char* what;
    void (*end)(ConsoleRunUi&);
    const char* line;
    bool made = false;
  };
  for (
      const Case& c : std::initializer_list<Case>{
          {"made", [](ConsoleRunUi& ui) { ui.showMessage(Message::Done); },
           "«war.txt»: книга готова: «/p/out/war.txt»\n", true},
          {"a book there", [](ConsoleRunUi& ui) { ui.showMessage(Message::BookExists); },
           "fobrent: «war.txt»: Книга с таким именем уже существует: «/p/out/war.txt»; заменить её "
           "можно с --force\n"},
          {"something else there",
           [](ConsoleRunUi& ui) {
             ui.showEnd({Message::BookExists, "", "это ссылка"});
           },
           "fobrent: «war.txt»: Книга с таким именем уже существует: «/p/out/war.txt»; заменить её "
           "нельзя: это ссылка\n"},
          {"a refusal of our own", [](ConsoleRunUi& ui) { ui.showMessage(Message::TooLarge); },
           "fobrent: «war.txt»: Исходный файл слишком велик: книга должна быть меньше 2 ГБ\n"},
          // The check's own words name the file.
          {"no book",
           [](ConsoleRunUi& ui) {
             ui.showEnd({Message::NotABook, "Файл «/books/war.txt» — PDF, а не книга"});
           },
           "fobrent: Файл «/books/war.txt» — PDF, а не книга\n"},
          // Internal names only with --verbose.
          {"a failure",
           [](ConsoleRunUi& ui) { ui.showFailure("FileCreateError", 10, "нет места"); },
           "fobrent: «war.txt»: нет места\n"},
      }) {
    SCOPED_TRACE(c.what);
    bool made = !c.made;
    EXPECT_EQ(play(0, c.end, &made), c.line);
    EXPECT_EQ(made, c.made);
  }
}

TEST(ConsoleRunUi, OptionsSayMoreOrLess) {
  auto line = [](const ConsoleOptions& options, void (*end)(ConsoleRunUi&)) {
    std::ostringstream out;
    RunState state = runOf("/w/shelf/war.txt");
    state.jarSizes = {1000, 2000};
    state.maxJar = 307200;
    ConsoleRunUi ui("/w/books/../war.txt", "books/../war.txt", out, 0, options);
    ui.follow(state);
    end(ui);
    return out.str();
  };
  ConsoleOptions verbose;
  verbose.verbose = true;
  EXPECT_EQ(line(verbose, [](ConsoleRunUi& ui) { ui.showFailure("FileCreateError", 10, "нет"); }),
            "fobrent: «books/../war.txt»: нет (FileCreateError, шаг 10: разбивка на куски)\n");
  ConsoleOptions force;
  force.force = true;
  EXPECT_EQ(
      line(force, [](ConsoleRunUi& ui) { ui.showMessage(Message::BookExists); }),
      "fobrent: «books/../war.txt»: Книга с таким именем уже существует: «/w/shelf/war.txt»\n")
      << "another start's book, made meanwhile: --force was given";
  // The paths the user typed, as typed and lexically normal.
  ConsoleOptions typed;
  typed.paths.add("/w/books/../war.txt", "books/../war.txt");
  typed.paths.add("/w/shelf", "./shelf/");
  EXPECT_EQ(line(typed,
                 [](ConsoleRunUi& ui) {
                   ui.showFailure("FileReadError", 10, "Не прочитать «/w/war.txt»: нет");
                 }),
            "fobrent: «books/../war.txt»: Не прочитать «war.txt»: нет\n");
  typed.volumesNote = "не больше 300 КБ, как задано в ~/.config/fobrent/fobrent.conf";
  EXPECT_EQ(line(typed, [](ConsoleRunUi& ui) { ui.showMessage(Message::Done); }),
            "«books/../war.txt»: книга готова: «shelf/war.txt», 2 тома, jar 1000, 2000 байт (тома "
            "не больше 300 КБ, как задано в ~/.config/fobrent/fobrent.conf)\n");
}

TEST(ConsoleRunUi, OnATerminalTheBarIsRedrawnInPlaceAndGivesWayToTheLastLine) {
  // The bar has 20 cells of 5% each, so 5% fills exactly one.
  std::string bar5 = std::string(kClear) + "  5% [#                   ] war.txt — Разбивка";
  std::string bar100 = std::string(kClear) + "100% [####################] war.txt — Разбивка";
  EXPECT_EQ(play(80, [](ConsoleRunUi& ui) { ui.showMessage(Message::Done); }),
            bar5 + bar100 + kClear + "«war.txt»: книга готова: «/p/out/war.txt»\n");
}

TEST(ConsoleRunUi, TheBarNeverWrapsOnANarrowTerminal) {
  std::ostringstream out;
  ConsoleRunUi ui("/b/long.txt", "долгое имя книги.txt", out, 40);
  ui.showPosition(100);
  // 39 characters: one column short of the width.
  EXPECT_EQ(out.str(), std::string(kClear) + " 50% [##########          ] долгое имя ");
}

TEST(ConsoleRunUi, CutsAtCharactersNotBytes) {
  EXPECT_EQ(cutToColumns("книга", 3), "кни");
  EXPECT_EQ(cutToColumns("ab", 5), "ab");
  // The literal is split because a hex escape takes every hex digit after it, and "\xfeb" would
  // swallow the b. Each broken byte counts as one column.
  EXPECT_EQ(cutToColumns("a\xff\xfe"
                         "b",
                         2),
            "a\xff");
}

TEST(ConsoleRunUi, AQuietScreenShowsOnlyWhatWentWrong) {
  for (int width : {0, 80}) {
    std::ostringstream out;
    const RunState state = runOf("/p/out/war.txt");
    ConsoleRunUi ui("/books/war.txt", "war.txt", out, width, quietly(true));
    ui.follow(state);
    ui.showStage("Разбивка");
    ui.showPosition(100);
    ui.showMessage(Message::Done);
    EXPECT_EQ(out.str(), "") << width;
    EXPECT_TRUE(ui.made());
    ui.showMessage(Message::TooLarge);
    EXPECT_EQ(out.str(),
              "fobrent: «war.txt»: Исходный файл слишком велик: книга должна быть меньше 2 ГБ\n")
        << width;
  }
}

TEST(ConsoleRunUi, TheSummaryAgreesWithItsNumbers) {
  struct Case {
    int made, given;
    const char* line;
  };
  // The verb agrees with the first number and the noun with the second. Numbers ending in 1 take
  // the singular, except those ending in 11: hence 21 and 101 against 11 and 111.
  for (const Case& c : std::initializer_list<Case>{
           {16, 20, "сделано 16 из 20 книг"},
           {0, 2, "сделано 0 из 2 книг"},
           {1, 2, "сделана 1 из 2 книг"},
           {2, 21, "сделано 2 из 21 книги"},
           {21, 31, "сделана 21 из 31 книги"},
           {11, 11, "сделано 11 из 11 книг"},
           {111, 112, "сделано 111 из 112 книг"},
           {101, 101, "сделана 101 из 101 книги"},
       })
    EXPECT_EQ(summaryLine(c.made, c.given), c.line);
}

TEST(ConsoleRunUi, TheBooksLineGivesItsJarSizesQuietNone) {
  for (bool quiet : {false, true}) {
    std::ostringstream out;
    RunState state = runOf("/p/out/war.txt");
    ConsoleRunUi ui("/books/war.txt", "war.txt", out, 0, quietly(quiet));
    ui.follow(state);
    state.jarSizes = {301234, 299876, 120000};
    ui.showMessage(Message::Done);
    EXPECT_EQ(out.str(), quiet ? ""
                               : "«war.txt»: книга готова: «/p/out/war.txt», 3 тома, jar 301234, "
                                 "299876, 120000 байт\n");
  }
  EXPECT_EQ(jarSizesText({}), "");
  EXPECT_EQ(jarSizesText({4096}), ", jar 4096 байт");
  const std::pair<size_t, const char*> words[] = {{2, "тома"}, {5, "томов"}, {11, "томов"},
                                                  {21, "том"}, {22, "тома"}, {112, "томов"}};
  for (const auto& [count, word] : words)
    EXPECT_NE(
        jarSizesText(std::vector<int64_t>(count, 1)).find(std::to_string(count) + " " + word + ","),
        std::string::npos)
        << count;
}
