#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Returns the lines joined as a text file: each line, the last included, followed by CR LF.
std::string lineListText(const std::vector<std::string>& lines);

// Saves the lines as the new text file path. Throws RunError.
void saveLineList(const std::filesystem::path& path, const std::vector<std::string>& lines);
