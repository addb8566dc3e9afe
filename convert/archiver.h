#pragma once

#include <filesystem>
#include <string>

#include "deflate_pool.h"

// Adds every file named in listFile (one name per CR LF line) at the top level of archive,
// keeping the entries already there, and sets the manifest's MIDlet-Name to suiteName.
// Returns once the archive is completely written and closed. Throws RunError("ArchiveError").
void addListedFiles(const std::filesystem::path& archive, const std::filesystem::path& listFile,
                    const std::string& suiteName);

// The same, with the files deflated on workers threads at level; the form above uses one per
// core the process may run on.
void addListedFiles(const std::filesystem::path& archive, const std::filesystem::path& listFile,
                    const std::string& suiteName, unsigned workers, int level = kPackLevel);
