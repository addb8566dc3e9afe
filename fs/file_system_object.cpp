#include "fs/file_system_object.h"

#include <sys/stat.h>

#include <cerrno>

#include "fs/run_error.h"

namespace {

struct stat statFile(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw fileError("FileSystemError", "Не удалось найти файл", path, errno);
  if (!S_ISREG(st.st_mode)) throw fileError("FileSystemError", "Не файл", path, EISDIR);
  return st;
}

}  // namespace

int64_t FileSystemObject::File::size() const { return statFile(path_).st_size; }

FileSystemObject::File FileSystemObject::GetFile(const std::string& name) const {
  statFile(name);
  return File(name);
}
