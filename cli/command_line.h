#pragma once

#include <cstdint>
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
  std::string outFolder;           // -o, --out DIR, or "" for out/ in the program folder
  bool best = false;               // --best: the strongest packing
  bool quiet = false;              // -q: only what went wrong is printed
  int jobs = 1;                    // -j N: books made at once; 0 for as many as the usable cores
  bool force = false;              // --force: a book that exists is replaced by the new one
  int64_t maxJar = 0;              // --max-jar SIZE: the largest jar of a volume, 0 for one jar
  bool verbose = false;            // --verbose: failures name their kind and step
  std::string error;               // what is wrong, for UsageError
};

// Returns what arguments (those after the program's name) ask for. An unknown option is a usage
// error whatever else is asked, even within a cluster such as -dash.txt; then help and version
// win over everything else; a missing folder after --out, options with no file or --window beside
// --out, --best, --quiet, --jobs, --force, --max-jar or --verbose are usage errors, as is a
// malformed size. Long options may be shortened to a prefix no other shares. -j takes the next
// word as its count when it starts with a digit, so "-j FILE..." runs on every core. --window
// takes no file or several: with none it is the dialog's run. "--" ends the options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The most books -j makes at once.
inline constexpr int kMaxJobs = 1024;

// Returns the bytes a size such as "300K" or "1M" names (K 1024, M 1048576 bytes), or 0 when
// text is no such size.
int64_t parseJarSize(const std::string& text);

// Returns the usage text --help prints.
std::string usageText();
