#pragma once

#include <filesystem>

// Removes the work folders in place that runs of this program left when they died: only those
// that prove to be ours by their marker and whose lock is free. Nothing else in place is looked
// at, whatever its name. A folder that holds the file source is left for a later start.
void sweepLeftovers(const std::filesystem::path& place, const std::filesystem::path& source);
