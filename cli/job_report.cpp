#include "cli/job_report.h"

#include <unistd.h>

#include <cerrno>

std::optional<Report> ReportReader::next() {
  const size_t end = pending_.find('\0');
  if (end == std::string::npos || end == 0) return std::nullopt;
  Report report{static_cast<ReportKind>(pending_[0]), pending_.substr(1, end - 1)};
  pending_.erase(0, end + 1);
  return report;
}

ReportingRunUi::ReportingRunUi(int fd, std::string source, std::string givenName,
                               ConsoleOptions options)
    : fd_(fd),
      quiet_(options.quiet),
      screen_(std::move(source), std::move(givenName), lines_, 0, std::move(options)) {}

void ReportingRunUi::showStage(const std::string& text) {
  if (!quiet_) send(ReportKind::Stage, text);
}

void ReportingRunUi::showPosition(int position) {
  const int percent = position * 100 / kProgressMaximum;
  if (quiet_ || percent == percent_) return;
  percent_ = percent;
  send(ReportKind::Percent, std::to_string(percent));
}

std::string ReportingRunUi::chooseSource(const std::filesystem::path& folder) {
  return screen_.chooseSource(folder);
}

void ReportingRunUi::showMessage(Message message) { showEnd(RunEnd{message}); }

void ReportingRunUi::showEnd(const RunEnd& end) {
  screen_.showEnd(end);
  sendLines();
}

void ReportingRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  screen_.showFailure(kind, step, text);
  sendLines();
}

void ReportingRunUi::send(ReportKind kind, const std::string& text) {
  std::string report = static_cast<char>(kind) + text + '\0';
  // A batch that has gone cannot be told: the book goes on all the same.
  for (size_t put = 0; put < report.size();) {
    ssize_t n = ::write(fd_, report.data() + put, report.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    put += static_cast<size_t>(n);
  }
}

void ReportingRunUi::sendLines() {
  if (lines_.str().empty()) return;
  send(ReportKind::Lines, lines_.str());
  lines_.str("");
}
