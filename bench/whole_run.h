#pragma once

#include <filesystem>

// Runs one whole conversion of book through runConversion, from the dialog to the final
// message, with programFolder as the program's folder and a screen that draws nothing.
// Returns the seconds it took. Throws RunError, or std::runtime_error when the run refused.
double timeWholeRun(const std::filesystem::path& programFolder, const std::filesystem::path& book);
