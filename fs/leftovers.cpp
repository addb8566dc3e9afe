#include "fs/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "fs/work_folder.h"

namespace {

// Returns true when path lies inside folder, both with every link resolved.
bool liesIn(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  std::filesystem::path inside = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto [end, at] = std::mismatch(inside.begin(), inside.end(), full.begin(), full.end());
  return end == inside.end();
}

}  // namespace

void sweepLeftovers(const std::filesystem::path& place, const std::filesystem::path& source) {
  int fd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Named first, removed after: the listing is not changed while it is read.
  std::vector<std::string> named;
  const int listed = ::dup(fd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (dir != nullptr) {
    while (const dirent* entry = ::readdir(dir))
      if (namedLikeWorkFolder(entry->d_name)) named.push_back(entry->d_name);
    ::closedir(dir);
  } else if (listed >= 0) {
    ::close(listed);
  }
  for (const std::string& name : named)
    if (!liesIn(source, place / name)) removeIfDead(fd, name.c_str());
  ::close(fd);
}
