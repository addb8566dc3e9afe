#include "command_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "book_board.h"
#include "book_jobs.h"
#include "console_run_ui.h"
#include "deflate_pool.h"
#include "given_source.h"
#include "job_report.h"
#include "program_folder.h"
#include "program_run.h"

namespace {

// Returns the width of the terminal on standard error, or 0 when it is none.
int terminalWidth() {
  if (::isatty(STDERR_FILENO) != 1) return 0;
  winsize size{};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// Makes the book of source, which the user named file, with no window; returns true once made.
// It is reported on standard error, or over the pipe reportFd when that is not -1; then jobs
// books are made at once, which share the cores.
bool convert(const CommandLine& command, const std::string& file,
             const std::filesystem::path& source, const std::filesystem::path& out,
             int reportFd = -1, int jobs = 1) {
  RunState state;
  if (jobs > 1) state.packThreads = std::max(1u, availableCores() / static_cast<unsigned>(jobs));
  if (!out.empty()) state.outFolder = out;
  if (command.best) state.packLevel = kSmallestLevel;
  state.replaceBook = command.force;
  state.maxJar = command.maxJar;
  const std::filesystem::path books = out.empty() ? programPlace().folder / kOutFolder : out;
  const std::filesystem::path folder = books / bookNameOf(source.string());
  if (reportFd >= 0) {
    ReportingRunUi ui(reportFd, source.string(), file, folder, command.quiet);
    ui.reportSizesOf(state);
    return runInProgramPlace(ui, state) == 0 && ui.made();
  }
  ConsoleRunUi ui(source.string(), file, folder, std::cerr, terminalWidth(), command.quiet);
  ui.reportSizesOf(state);
  return runInProgramPlace(ui, state) == 0 && ui.made();
}

}  // namespace

int runCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Help:
      std::cout << usageText();
      return 0;
    case CommandLine::Action::Version:
      std::cout << "fobrent " FOBRENT_VERSION "\n";
      return 0;
    case CommandLine::Action::UsageError:
      std::cerr << "fobrent: " << command.error << "\nПодробнее: fobrent --help\n";
      return 2;
    default:
      break;
  }
  const std::filesystem::path out =
      command.outFolder.empty() ? std::filesystem::path() : absoluteFromStart(command.outFolder);
  std::vector<std::filesystem::path> sources;
  for (const std::string& file : command.files) sources.push_back(absoluteFromStart(file));
  // No more books at once than there are books: the cores are shared among those that run.
  const int jobs = static_cast<int>(std::min<size_t>(
      command.jobs == 0 ? availableCores() : static_cast<size_t>(command.jobs), sources.size()));
  int made = 0;
  if (jobs > 1 && sources.size() > 1) {
    BookBoard board(std::cerr, command.quiet ? 0 : terminalWidth());
    made = makeBooksAtOnce(
        command.files, jobs,
        [&](size_t i, int fd) {
          return convert(command, command.files[i], sources[i], out, fd, jobs);
        },
        board);
  } else {
    for (size_t i = 0; i < sources.size(); ++i)
      made += convert(command, command.files[i], sources[i], out) ? 1 : 0;
  }
  const int given = static_cast<int>(sources.size());
  if (given > 1 && !command.quiet) std::cerr << summaryLine(made, given) << '\n';
  return made == given ? 0 : 1;
}
