#include "cli/console_run_ui.h"

#include "run/book_folder.h"

namespace {

constexpr int kBarCells = 20;
// Back to the line's start and clear it, so the next draw replaces the bar.
constexpr char kClearLine[] = "\r\033[K";

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Returns true when Russian takes the singular after number: 1, 21, 101, but not 11.
bool takesSingular(int number) { return number % 10 == 1 && number % 100 != 11; }

}  // namespace

std::string barLine(int percent, const std::string& givenName, const std::string& stage) {
  const int filled = percent * kBarCells / 100;
  std::string line = std::to_string(percent) + "% [" + std::string(filled, '#') +
                     std::string(kBarCells - filled, ' ') + "] " + givenName + " — " + stage;
  if (percent < 100) line.insert(0, percent < 10 ? "  " : " ");
  return line;
}

std::string jarSizesText(const std::vector<int64_t>& sizes) {
  if (sizes.empty()) return "";
  if (sizes.size() == 1 && sizes[0] >= 0) return ", jar " + std::to_string(sizes[0]) + " байт";
  std::string text =
      ", " + std::to_string(sizes.size()) + " " + volumesWord(sizes.size()) + ", jar";
  for (size_t i = 0; i < sizes.size(); ++i)
    text += (i == 0 ? " " : ", ") + std::to_string(sizes[i]);
  return text + " байт";
}

std::string summaryLine(int made, int given) {
  return std::string(takesSingular(made) ? "сделана " : "сделано ") + std::to_string(made) +
         " из " + std::to_string(given) + (takesSingular(given) ? " книги" : " книг");
}

std::string cutToColumns(const std::string& text, int columns) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (continuesCharacter(text[i])) continue;
    if (seen++ == columns) return text.substr(0, i);
  }
  return text;
}

ConsoleRunUi::ConsoleRunUi(std::string source, std::string givenName, std::ostream& out, int width,
                           ConsoleOptions options)
    : source_(std::move(source)),
      givenName_(std::move(givenName)),
      out_(out),
      width_(options.quiet ? 0 : width),
      options_(std::move(options)) {}

void ConsoleRunUi::showStage(const std::string& text) {
  stage_ = text;
  drawBar();
}

void ConsoleRunUi::showPosition(int position) {
  int percent = position * 100 / kProgressMaximum;
  if (percent == percent_) return;
  percent_ = percent;
  drawBar();
}

std::string ConsoleRunUi::chooseSource(const std::filesystem::path&) { return source_; }

void ConsoleRunUi::showMessage(Message message) { showEnd(RunEnd{message}); }

void ConsoleRunUi::showEnd(const RunEnd& end) {
  if (end.message == Message::Done) {
    made_ = true;
    if (!options_.quiet) finishLine(madeLine());
    return;
  }
  // The check's own words name the file already.
  if (!end.sentence.empty()) return finishLine("fobrent: " + options_.paths.apply(end.sentence));
  if (end.message == Message::BookExists) return finishLine(existsLine(end));
  finishLine("fobrent: «" + givenName_ + "»: " + messageText(end.message).text);
}

void ConsoleRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  std::string line = "fobrent: «" + givenName_ + "»: " + options_.paths.apply(text);
  if (options_.verbose)
    line += " (" + kind + ", шаг " + std::to_string(step) + ": " + stepDescription(step) + ")";
  finishLine(line);
}

std::string ConsoleRunUi::madeLine() const {
  std::string line = "«" + givenName_ + "»: книга готова: " + shownFolder();
  if (state_ == nullptr) return line;
  line += jarSizesText(state_->jarSizes);
  if (state_->maxJar > 0 && !options_.volumesNote.empty())
    line += " (тома " + options_.volumesNote + ")";
  return line;
}

// The book folder, as the user gave its path. The run has named it by the time a book is made or
// found standing there, the only lines that name it.
std::string ConsoleRunUi::shownFolder() const {
  const std::filesystem::path folder = state_ != nullptr ? bookFolderOf(*state_) : "";
  return options_.paths.apply("«" + folder.string() + "»");
}

std::string ConsoleRunUi::existsLine(const RunEnd& end) const {
  std::string line =
      "fobrent: «" + givenName_ + "»: " + messageText(end.message).text + ": " + shownFolder();
  if (!end.whyKept.empty()) return line + "; заменить её нельзя: " + end.whyKept;
  // With --force it stood there only once the book was made, another start's maybe.
  return options_.force ? line : line + "; заменить её можно с --force";
}

void ConsoleRunUi::drawBar() {
  if (width_ <= 0 || percent_ < 0) return;
  // One column short of the width: a full line would wrap, and \r would then redraw below it.
  out_ << kClearLine << cutToColumns(barLine(percent_, givenName_, stage_), width_ - 1)
       << std::flush;
  barShown_ = true;
}

void ConsoleRunUi::finishLine(const std::string& line) {
  if (barShown_) out_ << kClearLine;
  barShown_ = false;
  out_ << line << '\n' << std::flush;
}
