#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

// What tells one file from every other, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Returns true when something stands at path, a link followed to what it names.
bool existsAt(const std::filesystem::path& path);

// Returns true when path names a regular file, a link followed to what it names.
bool isRegularFile(const std::filesystem::path& path);

// Returns true when path names a folder, a link followed to what it names.
bool isFolder(const std::filesystem::path& path);

// Returns the identity of what stands at path itself, a link not followed, so that even a
// dangling one counts; none when nothing stands there.
std::optional<FileIdentity> identityAt(const std::filesystem::path& path);
