#pragma once

#include "cli/command_line.h"

// Carries out a command line other than the dialog's: prints the help, the version or the usage
// error, or makes a book of each file in turn with no window, reporting on standard error.
// Returns the exit code: 0 when every book was made, 1 when one was not, 2 for a usage error.
int runCommandLine(const CommandLine& command);
