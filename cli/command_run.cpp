#include "cli/command_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "base/cores.h"
#include "cli/book_board.h"
#include "cli/book_jobs.h"
#include "cli/book_settings.h"
#include "cli/console_run_ui.h"
#include "cli/job_report.h"
#include "fs/run_error.h"
#include "package/deflate_pool.h"
#include "run/book_folder.h"
#include "run/given_source.h"
#include "run/program_folder.h"
#include "run/program_run.h"
#include "run/signals.h"

namespace {

// Returns the width of the terminal on standard error, or 0 when it is none.
int terminalWidth() {
  if (::isatty(STDERR_FILENO) != 1) return 0;
  winsize size{};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// What every book of the batch shares: where the program works, the folder of books, the
// largest jar, how it is told.
struct Batch {
  ProgramPlace place;
  std::filesystem::path out;  // the folder of books, absolute; empty for the program folder's
  int64_t maxJar = 0;
  ConsoleOptions options;
};

// Returns the batch command asks for: the jar size from --max-jar, else from the settings, which
// the book's line then names; the paths the user typed, to name them as typed.
Batch batchOf(const CommandLine& command) {
  Batch batch;
  batch.place = programPlace();
  batch.options.quiet = command.quiet;
  batch.options.verbose = command.verbose;
  batch.options.force = command.force;
  if (!command.outFolder.empty()) {
    batch.out = absoluteFromStart(command.outFolder);
    // "shelf/" is the folder shelf, whose parent is the one it must be made in.
    if (!batch.out.has_filename()) batch.out = batch.out.parent_path();
    batch.options.paths.add(batch.out, command.outFolder);
  }
  batch.maxJar = command.maxJar;
  if (batch.maxJar == 0) {
    const std::filesystem::path settings = settingsFile(homeFolder());
    batch.maxJar = rememberedMaxJar(settings);
    if (batch.maxJar > 0)
      batch.options.volumesNote =
          volumesSettingText(batch.maxJar, shownFile(settings, homeFolder()));
  }
  return batch;
}

// Makes the book of source, which the user named file, with no window; returns true once made.
// It is reported on standard error, or over the pipe reportFd when that is not -1; then jobs
// books are made at once, which share the cores.
bool convert(const CommandLine& command, const Batch& batch, const std::string& file,
             const std::filesystem::path& source, int reportFd = -1, int jobs = 1) {
  RunState state;
  if (jobs > 1) state.packThreads = std::max(1u, availableCores() / static_cast<unsigned>(jobs));
  if (!batch.out.empty()) state.outFolder = batch.out;
  if (command.best) state.packLevel = kSmallestLevel;
  state.replaceBook = command.force;
  state.maxJar = batch.maxJar;
  ConsoleOptions options = batch.options;
  options.paths.add(source, file);
  if (reportFd >= 0) {
    ReportingRunUi ui(reportFd, source.string(), file, std::move(options));
    ui.follow(state);
    return runInProgramPlace(ui, state, batch.place) == 0 && ui.made();
  }
  ConsoleRunUi ui(source.string(), file, std::cerr, terminalWidth(), std::move(options));
  ui.follow(state);
  return runInProgramPlace(ui, state, batch.place) == 0 && ui.made();
}

// Writes text to standard output whole; returns 0, or 1 after telling why it could not.
int print(const std::string& text, const char* what) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int err = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "fobrent: не удалось вывести %s: %s\n", what, systemReason(err).c_str());
  return 1;
}

// Makes the books of command, one after the other or jobs at once; returns how many were made.
int makeBooks(const CommandLine& command, const Batch& batch,
              const std::vector<std::filesystem::path>& sources, int jobs) {
  if (jobs > 1 && sources.size() > 1) {
    BookBoard board(std::cerr, command.quiet ? 0 : terminalWidth());
    return makeBooksAtOnce(
        command.files, jobs,
        [&](size_t i, int fd) {
          return convert(command, batch, command.files[i], sources[i], fd, jobs);
        },
        board);
  }
  int made = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    made += convert(command, batch, command.files[i], sources[i]) ? 1 : 0;
    // A signal once the book was in place: it is made, and no other is begun.
    if (signalAfterBook() != 0) break;
  }
  return made;
}

}  // namespace

int runCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Help:
      return print(usageText(), "справку");
    case CommandLine::Action::Version:
      return print("fobrent " FOBRENT_VERSION "\n", "версию");
    case CommandLine::Action::UsageError:
      std::cerr << "fobrent: " << command.error << "\nПодробнее: fobrent --help\n";
      return 2;
    default:
      break;
  }
  const Batch batch = batchOf(command);
  std::vector<std::filesystem::path> sources;
  for (const std::string& file : command.files) sources.push_back(absoluteFromStart(file));
  // No more books at once than there are books: the cores are shared among those that run.
  const int jobs = static_cast<int>(std::min<size_t>(
      command.jobs == 0 ? availableCores() : static_cast<size_t>(command.jobs), sources.size()));
  const int made = makeBooks(command, batch, sources, jobs);
  const int given = static_cast<int>(sources.size());
  if (given > 1 && !command.quiet) std::cerr << summaryLine(made, given) << '\n';
  // What could not be told went wrong too: a script must not take silence for success.
  if (!std::cerr.flush()) return 1;
  return made == given ? 0 : 1;
}
