#pragma once

#include <filesystem>

// Returns the full path of the running program file.
std::filesystem::path programFile();
