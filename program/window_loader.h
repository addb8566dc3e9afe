#pragma once

#include "window/window_module.h"

// Loads the window module and runs its entry with request. A module that cannot be loaded, or
// has no entry, is told on standard error by its path and the loader's reason, and gives 1.
int runWindowModule(int argc, char** argv, const WindowRequest& request);
