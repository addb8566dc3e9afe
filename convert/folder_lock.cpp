/*
 * Holds an flock through a descriptor of the folder itself, which tryTake opens and take reuses,
 * so tryTake must come first.
 */
#include "folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "run_error.h"

namespace {

const char kLockFailed[] = "Не удалось заблокировать папку";

}  // namespace

FolderLock::~FolderLock() { release(); }

void FolderLock::release() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 lets the destructor run after release() without closing a descriptor number
  // since reused.
  fd_ = -1;
}

bool FolderLock::tryTake(const std::filesystem::path& folder) {
  if (fd_ < 0) {
    folder_ = folder;
    // Read-only: a folder the user may not write can still be locked, and nothing is created.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw fileError("FolderError", kLockFailed, folder, errno);
  }
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // fd_ stays open, so take() can wait on the same folder.
    if (errno == EWOULDBLOCK) return false;
    if (errno != EINTR) throw fileError("FolderError", kLockFailed, folder_, errno);
  }
  return true;
}

void FolderLock::take() {
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) throw fileError("FolderError", kLockFailed, folder_, errno);
  }
}
