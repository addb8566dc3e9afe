#include "work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run_error.h"

namespace {

constexpr char kPrefix[] = ".fobrent-";
constexpr char kMarkerName[] = "fobrent.lock";
// What the marker holds. A folder of the user's would have to hold this very file to be taken.
constexpr char kMarkerText[] = "Fobrent work folder: removed by the next start once its run ends\n";

const char kMakeFailed[] = "Не удалось создать рабочую папку";

// Returns true when the file open as fd holds exactly the marker's text.
bool holdsMarkerText(int fd) {
  char text[sizeof kMarkerText] = {};
  ssize_t got = ::pread(fd, text, sizeof text, 0);
  return got == static_cast<ssize_t>(sizeof kMarkerText - 1) &&
         std::memcmp(text, kMarkerText, sizeof kMarkerText - 1) == 0;
}

// Removes the entry name of the folder open as fd, a folder with what it holds.
void removeEntry(int fd, const char* name, unsigned char type) noexcept {
  // Anything but a folder goes by unlink, a link to a folder included.
  if (type != DT_DIR && ::unlinkat(fd, name, 0) == 0) return;
  int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return;
  removeContents(sub);
  ::close(sub);
  ::unlinkat(fd, name, AT_REMOVEDIR);
}

}  // namespace

void removeContents(int fd) noexcept {
  int listed = ::dup(fd);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    removeEntry(fd, entry->d_name, entry->d_type);
  }
  ::closedir(dir);
}

WorkFolder::WorkFolder(const std::filesystem::path& place) {
  std::string pattern = (place / (std::string(kPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw fileError("FolderError", kMakeFailed, place, errno);
  path_ = pattern;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int err = errno;
  if (fd_ >= 0) {
    lock_ = ::openat(fd_, kMarkerName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    err = errno;
  }
  // Locked before the text is in: a sweep that finds the marker unlocked finds it empty, and so
  // never takes a folder that is still being made.
  if (lock_ >= 0) {
    while (::flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
    }
    ssize_t put = ::pwrite(lock_, kMarkerText, sizeof kMarkerText - 1, 0);
    err = put == static_cast<ssize_t>(sizeof kMarkerText - 1) ? 0 : put < 0 ? errno : ENOSPC;
  }
  if (lock_ < 0 || err != 0) {
    remove();
    throw fileError("FolderError", kMakeFailed, path_, err);
  }
}

WorkFolder::~WorkFolder() { remove(); }

const ChunkFolders& WorkFolder::holdChunks(int32_t lastChunk) {
  chunks_ = std::make_unique<ChunkFolders>(fd_, path_, lastChunk);
  return *chunks_;
}

void WorkFolder::startRemovingChunks() noexcept {
  if (!chunks_ || chunkRemoval_.joinable()) return;
  // Without a thread the chunks go in remove(), as they would anyway.
  try {
    chunkRemoval_ = std::thread(&ChunkFolders::remove, chunks_.get());
  } catch (...) {
  }
}

void WorkFolder::remove() noexcept {
  if (chunkRemoval_.joinable()) chunkRemoval_.join();
  if (path_.empty()) return;
  if (chunks_) {
    chunks_->remove();
    chunks_.reset();
  }
  if (fd_ >= 0) {
    removeContents(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  ::rmdir(path_.c_str());
  // Let go only once the folder is gone: until then no sweep may take it.
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
}

bool namedLikeWorkFolder(const std::string& name) { return name.starts_with(kPrefix); }

bool removeIfDead(int placeFd, const char* name) noexcept {
  int fd = ::openat(placeFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool dead = false;
  struct stat st {};
  int marker = ::openat(fd, kMarkerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Our own folders only: another user's run in a shared folder of books is none of ours.
  if (marker >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
      ::flock(marker, LOCK_EX | LOCK_NB) == 0 && holdsMarkerText(marker)) {
    removeContents(fd);
    dead = ::unlinkat(placeFd, name, AT_REMOVEDIR) == 0;
  }
  if (marker >= 0) ::close(marker);
  ::close(fd);
  return dead;
}
