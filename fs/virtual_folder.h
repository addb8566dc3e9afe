#pragma once

#include <filesystem>

// Returns true when folder lies on a file system of the kernel's own making (/proc, /sys, /dev
// and their kin), whose files say nothing true of their size and may block whoever reads them:
// no place for the dialog to open in.
bool isVirtualFolder(const std::filesystem::path& folder);
