// Fobrent: turns a text file into a book package for Java ME phones.
#include <vector>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "program/window_loader.h"
#include "run/signals.h"

int main(int argc, char** argv) {
  installSignalHandling();
  // The command line needs neither a window nor Qt, which only the window's module loads.
  const CommandLine command = parseCommandLine({argv + 1, argv + argc});
  const bool window = command.action == CommandLine::Action::Window;
  if (command.action != CommandLine::Action::Dialog && !window) return runCommandLine(command);

  std::vector<const char*> files;
  for (const std::string& file : command.files) files.push_back(file.c_str());
  return runWindowModule(argc, argv, WindowRequest{window, files.data(), files.size()});
}
