#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "book_names.h"

// Returns the temporaries a killed start may have left in the working folder for the book.
std::vector<std::filesystem::path> leftTemporaries(const BookNames& names);

// Deletes what earlier runs of any book left in the working folder and in out: chunk files
// (no longer than a chunk, so a user's book called "2019" stays), "size", the temporaries of lists,
// jars and descriptors, list files with the jar and descriptor of the book each one lists, and
// staging folders. The program's own files, templateFile among them, and the file (device, inode)
// are never touched.
void sweepLeftovers(const std::filesystem::path& out, const std::filesystem::path& templateFile,
                    dev_t device, ino_t inode);
