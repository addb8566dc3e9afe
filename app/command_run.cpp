#include "command_run.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <vector>

#include "console_run_ui.h"
#include "given_source.h"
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
bool convert(const std::string& file, const std::filesystem::path& source,
             const std::filesystem::path& out, bool best, bool quiet, int64_t maxJar) {
  RunState state;
  if (!out.empty()) state.outFolder = out;
  if (best) state.packLevel = kSmallestLevel;
  state.maxJar = maxJar;
  const std::filesystem::path books = out.empty() ? programPlace().folder / kOutFolder : out;
  ConsoleRunUi ui(source.string(), file, books / bookNameOf(source.string()), std::cerr,
                  terminalWidth(), quiet);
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
  int made = 0;
  for (size_t i = 0; i < sources.size(); ++i)
    made += convert(command.files[i], sources[i], out, command.best, command.quiet, command.maxJar)
                ? 1
                : 0;
  const int given = static_cast<int>(sources.size());
  if (given > 1 && !command.quiet) std::cerr << summaryLine(made, given) << '\n';
  return made == given ? 0 : 1;
}
