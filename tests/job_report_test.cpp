#include "cli/job_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

ConsoleOptions quietly(bool quiet) {
  ConsoleOptions options;
  options.quiet = quiet;
  return options;
}

using Reports = std::vector<std::pair<char, std::string>>;

// Returns the reports read from the pipe fd until its end.
Reports readAll(int fd) {
  ReportReader reader;
  Reports got;
  char buffer[7];  // small: reports come in pieces
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    reader.take(buffer, static_cast<size_t>(n));
    // A loop, because one read can complete more than one report; an empty result means the rest
    // of the current report has yet to come.
    while (std::optional<Report> report = reader.next())
      got.emplace_back(static_cast<char>(report->kind), report->text);
  }
  return got;
}

// Plays a short run on a reporting screen; returns what came through the pipe.
Reports play(bool quiet, void (*end)(ReportingRunUi&)) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  {
    RunState state;
    state.names.folder = "/p/out/war.txt";
    ReportingRunUi ui(fds[1], "/books/war.txt", "war.txt", quietly(quiet));
    ui.follow(state);
    EXPECT_EQ(ui.chooseSource("/elsewhere"), "/books/war.txt");
    ui.showStage("Разбивка");
    ui.showPosition(10);
    ui.showPosition(11);  // the same percent: not sent again
    ui.showPosition(200);
    end(ui);
  }
  ::close(fds[1]);
  Reports got = readAll(fds[0]);
  ::close(fds[0]);
  return got;
}

}  // namespace

TEST(ReportReader, HandsOutWholeReportsHoweverTheBytesCome) {
  // The NULs are added as single characters because one inside a literal would end the string
  // there. The last report holds line feeds, which must not be taken for its end.
  const std::string bytes = std::string("P42") + '\0' + "SРазбивка" + '\0' + "Lодна\nдве\n" + '\0';
  // Whole input, single bytes, and fives: the first five bytes are "P42", its NUL and the S of the
  // next report. The small pieces also split the two-byte Cyrillic letters.
  for (size_t piece : {bytes.size(), size_t{1}, size_t{5}}) {
    SCOPED_TRACE(piece);
    ReportReader reader;
    std::vector<std::pair<char, std::string>> got;
    for (size_t i = 0; i < bytes.size(); i += piece) {
      reader.take(bytes.data() + i, std::min(piece, bytes.size() - i));
      while (std::optional<Report> report = reader.next())
        got.emplace_back(static_cast<char>(report->kind), report->text);
    }
    EXPECT_EQ(got, (std::vector<std::pair<char, std::string>>{
                       {'P', "42"}, {'S', "Разбивка"}, {'L', "одна\nдве\n"}}));
  }
}

TEST(ReportingRunUi, SendsTheStagePercentsAndTheLinesTheCommandLinePrints) {
  EXPECT_EQ(play(false, [](ReportingRunUi& ui) { ui.showMessage(Message::Done); }),
            (Reports{{'S', "Разбивка"},
                     {'P', "5"},
                     {'P', "100"},
                     {'L', "«war.txt»: книга готова: «/p/out/war.txt»\n"}}));
  EXPECT_EQ(
      play(false, [](ReportingRunUi& ui) { ui.showFailure("FileCreateError", 10, "нет места"); }),
      (Reports{
          {'S', "Разбивка"}, {'P', "5"}, {'P', "100"}, {'L', "fobrent: «war.txt»: нет места\n"}}));
}

TEST(ReportingRunUi, AQuietOneSendsOnlyWhatWentWrong) {
  EXPECT_EQ(play(true, [](ReportingRunUi& ui) { ui.showMessage(Message::Done); }), Reports{});
  EXPECT_EQ(play(true, [](ReportingRunUi& ui) { ui.showMessage(Message::SourceIsBookFolder); }),
            (Reports{{'L',
                      "fobrent: «war.txt»: Папкой книги стал бы сам исходный файл.\n"
                      "Укажите для книг другую папку\n"}}));
}
