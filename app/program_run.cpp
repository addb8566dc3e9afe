#include "program_run.h"

#include "program_folder.h"
#include "run_error.h"

int runInProgramPlace(RunUi& ui, RunState& state) {
  try {
    const ProgramPlace place = programPlace();
    // With a folder of books of the user's own the run works there: a home it may not write
    // does not matter then.
    if (state.outFolder.empty()) prepareProgramPlace(place);
    state.programFolder = place.folder;
    state.templateFile = place.templateFile;
    runConversion(ui, state);
  } catch (const RunError& error) {
    ui.showFailure(error.kind(), state.step, error.what());
    return 1;
  } catch (const std::exception& error) {
    ui.showFailure("Exception", state.step, error.what());
    return 1;
  }
  return 0;
}
