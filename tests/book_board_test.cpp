#include "cli/book_board.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

constexpr char kUpOne[] = "\033[1A";
constexpr char kUpTwo[] = "\033[2A";
constexpr char kClearDown[] = "\r\033[J";

}  // namespace

TEST(BookBoard, WithoutTerminalOnlyTheLinesArePrinted) {
  std::ostringstream out;
  BookBoard board(out, 0);
  int war = board.start("war.txt");
  int peace = board.start("peace.txt");
  board.showStage(war, "Разбивка");
  board.showPercent(war, 5);
  board.showPercent(peace, 50);
  board.print("«peace.txt»: книга готова\n");
  board.finish(peace);
  board.print("fobrent: «war.txt»: отказ\n");
  board.finish(war);
  EXPECT_EQ(out.str(), "«peace.txt»: книга готова\nfobrent: «war.txt»: отказ\n");
}

TEST(BookBoard, OnATerminalEachRunningBookHasABarBelowTheLines) {
  std::ostringstream out;
  BookBoard board(out, 80);
  int war = board.start("war.txt");
  int peace = board.start("peace.txt");
  board.showStage(war, "Разбивка");
  EXPECT_EQ(out.str(), "") << "no bar before its first percent";
  board.showPercent(war, 5);
  const std::string war5 = "  5% [#                   ] war.txt — Разбивка\n";
  EXPECT_EQ(out.str(), kClearDown + war5);
  out.str("");
  // One bar is on screen, so the cursor goes up one line before both are drawn; peace has no stage
  // yet, so nothing follows its dash.
  board.showPercent(peace, 50);
  const std::string peace50 = " 50% [##########          ] peace.txt — \n";
  EXPECT_EQ(out.str(), kUpOne + std::string(kClearDown) + war5 + peace50);
  out.str("");
  board.showPercent(peace, 50);
  EXPECT_EQ(out.str(), "") << "the same percent: not drawn again";
  // A book's last lines take the bars' place; the bars still running follow.
  board.print("«war.txt»: книга готова\n");
  board.finish(war);
  EXPECT_EQ(out.str(), kUpTwo + std::string(kClearDown) + "«war.txt»: книга готова\n" + war5 +
                           peace50 + kUpTwo + kClearDown + peace50);
  out.str("");
  board.finish(peace);
  EXPECT_EQ(out.str(), kUpOne + std::string(kClearDown)) << "the screen is left clean";
}

TEST(BookBoard, BarsNeverWrapOnANarrowTerminal) {
  std::ostringstream out;
  BookBoard board(out, 40);
  // The text is cut by characters, not bytes: 28 columns before the name and 11 of its own make
  // 39, one short of the width.
  board.showPercent(board.start("долгое имя книги.txt"), 50);
  EXPECT_EQ(out.str(), std::string(kClearDown) + " 50% [##########          ] долгое имя \n");
}
