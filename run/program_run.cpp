#include "run/program_run.h"

#include "fs/run_error.h"
#include "run/failure_text.h"

int runInProgramPlace(RunUi& ui, RunState& state, const ProgramPlace& place) {
  try {
    // With a folder of books of the user's own the run works there: a home it may not write
    // does not matter then.
    if (state.outFolder.empty()) prepareProgramPlace(place);
    state.programFolder = place.folder;
    state.templateFile = place.templateFile;
    return failsRun(runConversion(ui, state).message) ? 1 : 0;
  } catch (const RunError& error) {
    ui.showFailure(error.kind(), state.step, error.what());
  } catch (const std::exception& error) {
    ui.showFailure(kUnexpectedKind, state.step, unexpectedFailureText(error));
  }
  return 1;
}
