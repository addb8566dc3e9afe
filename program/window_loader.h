#pragma once

#include <filesystem>

#include "window/window_module.h"

// Returns where the window module of the program at self lies: beside it (the build tree, a
// program folder), else in the install's module folder (../lib/<arch>/fobrent/) from it. Never the
// current folder or the library search path.
std::filesystem::path windowModulePath(const std::filesystem::path& self);

// Loads the window module and runs its entry with request. A module that cannot be loaded, or
// has no entry, is told on standard error by its path and the loader's reason, and gives 1.
int runWindowModule(int argc, char** argv, const WindowRequest& request);
