#pragma once

#include <filesystem>
#include <string>

#include "run/run.h"

// Returns the folder the run's book lands in, as a full path: the out folder is named relative
// to the program folder unless the user gave a full one.
std::filesystem::path bookFolderOf(const RunState& state);

// Returns folder as the user would type it, with a closing '/', and the home folder as "~".
std::string shownFolder(const std::filesystem::path& folder, const std::filesystem::path& home);

// Returns the file path as the user would type it, the home folder as "~".
std::string shownFile(const std::filesystem::path& path, const std::filesystem::path& home);
