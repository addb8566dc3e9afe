#include "package/chunk_folders.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <string>

#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/chunk_removal.h"
#include "package/splitter.h"

namespace {

// Below this many chunks the work folder holds them itself: its lock costs them less than the
// folders would cost to remove.
constexpr int64_t kChunksForFolders = 256;
// Chunks per folder at least: a folder's lookups scan its blocks, so a large book's folders
// are kept short rather than few. Folders at most, each held open while the chunks are made.
constexpr int64_t kChunksPerFolder = 64;
constexpr int64_t kMostFolders = 256;

// Returns how many folders may be held open: kMostFolders, or a quarter of the files this
// process may open when that is less, so a low limit never fails a large book.
int64_t mostFolders() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return kMostFolders;
  return std::max<int64_t>(1, std::min(kMostFolders, static_cast<int64_t>(limit.rlim_cur / 4)));
}

std::string folderName(size_t k) { return "chunks-" + std::to_string(k); }

}  // namespace

size_t chunkFolderCount(int32_t lastChunk) {
  const int64_t chunks = int64_t{lastChunk} + 1;
  if (chunks < kChunksForFolders) return 1;
  return std::bit_floor(static_cast<size_t>(std::min(mostFolders(), chunks / kChunksPerFolder)));
}

ChunkFolders::ChunkFolders(int parent, const std::filesystem::path& path, int32_t lastChunk)
    : parentPath_(path), lastChunk_(lastChunk), count_(chunkFolderCount(lastChunk)) {
  own_ = count_ > 1;
  folders_.reserve(count_);
  if (!own_) {
    int fd = ::dup(parent);
    if (fd < 0) throw fileError("FolderError", "Не удалось открыть папку", path, errno);
    folders_.push_back(fd);
    return;
  }
  parent_ = ::dup(parent);
  if (parent_ < 0) throw fileError("FolderError", "Не удалось открыть папку", path, errno);
  for (size_t k = 0; k < count_; ++k) {
    const std::string name = folderName(k);
    const bool made = ::mkdirat(parent, name.c_str(), 0700) == 0;
    const int fd =
        made ? ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (fd < 0) {
      const int err = errno;
      // The folders made so far go again: none holds a chunk yet.
      if (made) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
      for (size_t j = 0; j < folders_.size(); ++j) {
        ::close(folders_[j]);
        ::unlinkat(parent, folderName(j).c_str(), AT_REMOVEDIR);
      }
      folders_.clear();
      ::close(parent_);
      parent_ = -1;
      throw fileError("FolderError", "Не удалось создать папку", path / name, err);
    }
    folders_.push_back(fd);
  }
}

ChunkFolders::~ChunkFolders() {
  for (int fd : folders_)
    if (fd >= 0) ::close(fd);
  if (parent_ >= 0) ::close(parent_);
}

std::filesystem::path ChunkFolders::path(int32_t index) const {
  if (!own_) return parentPath_ / chunkName(index);
  return parentPath_ / folderName(static_cast<size_t>(index) % count_) / chunkName(index);
}

void ChunkFolders::write(int32_t index, const char* bytes, size_t n) const {
  const std::string name = chunkName(index);
  writeNewFileAt(folders_[static_cast<size_t>(index) % folders_.size()], name.c_str(), path(index),
                 {bytes, n});
}

void ChunkFolders::remove() noexcept {
  if (removed_) return;
  removed_ = true;
  removeChunkFiles(folders_.data(), folders_.size(), lastChunk_, [this](size_t k) {
    if (!own_) return;
    ::close(folders_[k]);
    folders_[k] = -1;
    ::unlinkat(parent_, folderName(k).c_str(), AT_REMOVEDIR);
  });
  if (own_) folders_.clear();
}
