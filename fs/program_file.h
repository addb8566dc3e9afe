#pragma once

#include <filesystem>

// Returns the full path of the running program file; "" when the system cannot tell.
std::filesystem::path programFile();
