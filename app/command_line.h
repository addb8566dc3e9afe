#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct CommandLine {
  enum class Action {
    Dialog,      // no arguments: the dialog, as ever
    Convert,     // make a book of each file, with no window
    Window,      // --window: the dialog's run, with the files given instead of chosen
    Help,        // print the usage text
    Version,     // print the version
    UsageError,  // print error and the usage hint
  };
  Action action = Action::Dialog;
  std::vector<std::string> files;  // as given, bytes unchanged
  std::string outFolder;           // --out DIR, or "" for out/ in the program folder
  bool best = false;               // --best: the strongest packing
  bool quiet = false;              // -q: only what went wrong is printed
  std::string error;               // what is wrong, for UsageError
};

// Returns what arguments (those after the program's name) ask for. Help and version win over
// everything else; an unknown option, a missing folder after --out, options with no file or
// --window beside --out, --best or --quiet are usage errors. --window takes no file or several:
// with none it is the dialog's run. "--" ends the options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Returns the usage text --help prints.
std::string usageText();
