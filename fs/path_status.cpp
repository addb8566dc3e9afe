#include "fs/path_status.h"

#include <sys/stat.h>

namespace {

// Returns the mode of what path names, a link followed; 0 when it cannot be told.
mode_t modeAt(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

bool existsAt(const std::filesystem::path& path) { return modeAt(path) != 0; }

bool isRegularFile(const std::filesystem::path& path) { return S_ISREG(modeAt(path)); }

bool isFolder(const std::filesystem::path& path) { return S_ISDIR(modeAt(path)); }

std::optional<FileIdentity> identityAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}
