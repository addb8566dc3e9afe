#include "run_fixture.h"

#include "fs/run_error.h"

void RunFixture::SetUp() {
  program = folder.path() / "program";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(folder.path() / "books");
  writeTemplate(program / "Fobrent.jar");
  state.programFolder = program;
}

std::string RunFixture::convert(FakeRunUi& ui, int64_t maxJar) {
  // Leftovers of an earlier run must not reach this one.
  state = RunState();
  state.programFolder = program;
  state.maxJar = maxJar;
  try {
    runConversion(ui, state);
  } catch (const RunError& error) {
    return error.kind() + ": " + error.what();
  }
  return "";
}
