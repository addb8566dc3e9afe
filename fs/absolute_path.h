#pragma once

#include <filesystem>

// Returns path made absolute against the current folder; path as it is when the current folder
// cannot be told.
std::filesystem::path absolutePath(const std::filesystem::path& path);
