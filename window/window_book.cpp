#include "window/window_book.h"

#include "cli/book_settings.h"
#include "fs/program_file.h"
#include "run/given_source.h"
#include "run/program_folder.h"
#include "run/program_run.h"
#include "window/qt_run_ui.h"

WindowBook makeBookInWindow(StatusScreen& statusScreen, const std::string& source,
                            const std::string& typed) {
  const ProgramPlace place = programPlace();
  RunState state;
  state.maxJar = rememberedMaxJar(settingsFile(homeFolder()));
  QtRunUi screen(statusScreen, programFile());
  screen.follow(state);
  WindowBook book;
  if (source.empty()) {
    book.code = runInProgramPlace(screen, state, place);
  } else {
    GivenSourceUi ui(screen, source, typed);
    book.code = runInProgramPlace(ui, state, place);
  }
  while (const std::optional<int64_t> maxJar = screen.takeAgain()) {
    // The same file again, as the first run took it, over the book that stands there.
    const std::string again = state.sourcePath;
    state = RunState();
    state.replaceBook = true;
    state.maxJar = *maxJar;
    GivenSourceUi ui(screen, again, typed);
    book.code = runInProgramPlace(ui, state, place);
  }
  book.made = screen.made();
  return book;
}
