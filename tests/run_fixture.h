#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fake_run_ui.h"
#include "run/run.h"
#include "test_folder.h"

// A program folder with the small template, and a folder of books elsewhere, for runs of the
// whole conversion.
class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs the conversion of what ui chooses, in volumes of at most maxJar bytes unless it is 0,
  // with a fresh state; returns the RunError's kind and text, or "" when none was thrown.
  std::string convert(FakeRunUi& ui, int64_t maxJar = 0);

  TestFolder folder;
  std::filesystem::path program;
  RunState state;
};
