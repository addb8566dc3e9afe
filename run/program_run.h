#pragma once

#include "run/program_folder.h"
#include "run/run.h"

// Runs one conversion with ui in the program's place, found once a start (programPlace), making
// an installed copy's own folder first unless state names a folder of books; state's out folder
// and level are kept. A failure that ends the run is shown through ui. Returns the exit code: 0,
// or 1 after a failure.
int runInProgramPlace(RunUi& ui, RunState& state, const ProgramPlace& place);
