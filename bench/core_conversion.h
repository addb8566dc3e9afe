#pragma once

#include <filesystem>
#include <string>

// Converts source into BOOK.jar and BOOK.jad in the working folder, which holds the template,
// by the steps the program runs from the split to the descriptor, without the screen.
// Returns the book name. Throws RunError.
std::string convertBook(const std::filesystem::path& source);
