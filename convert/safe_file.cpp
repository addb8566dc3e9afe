#include "safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "run_error.h"

namespace {

const char kOpenFailed[] = "Не удалось открыть файл";
const char kCreateFailed[] = "Не удалось создать файл";
const char kWriteFailed[] = "Не удалось записать файл";
const char kReadFailed[] = "Не удалось прочитать файл";

constexpr size_t kSuffixLength = 6;
constexpr size_t kCopyBlock = 1 << 20;
const char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Returns a name beside path for a file that is renamed over path when complete. Each call
// gives another random one, so a start never meets a name a killed start left behind.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  static std::mt19937 random{std::random_device{}()};
  std::string suffix(kSuffixLength, 'X');
  for (char& c : suffix) c = kSuffixLetters[random() % (sizeof kSuffixLetters - 1)];
  return path.parent_path() / ("." + path.filename().string() + "." + suffix);
}

}  // namespace

InFile::InFile(const std::filesystem::path& path) : path_(path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw fileError("FileOpenError", kOpenFailed, path, errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    // Saved first, since close may change errno.
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw fileError("FileOpenError", kOpenFailed, path, err);
  }
  regular_ = S_ISREG(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  size_ = regular_ ? st.st_size : 0;
  // The flag was only for the opening; a regular file is then read in the usual blocking mode.
  if (regular_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InFile::~InFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns what one call gives, which may be less than n; 0 for a nonzero n means the end. A read
// broken off by a signal is repeated.
size_t InFile::read(char* buffer, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw fileError("FileReadError", kReadFailed, path_, errno);
  }
}

OutFile::OutFile(const std::filesystem::path& path, Existing existing) : path_(path) {
  if (existing == Existing::kReplace && ::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw fileError("FileCreateError", kCreateFailed, path, errno);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) throw fileError("FileCreateError", kCreateFailed, path, errno);
}

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutFile::write(const char* data, size_t n) {
  // The system may take fewer bytes than asked: if 4 of 10 are written, the next round offers the
  // other 6.
  while (n > 0) {
    ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw fileError("FileWriteError", kWriteFailed, path_, errno);
    }
    data += put;
    n -= static_cast<size_t>(put);
  }
}

void OutFile::sync() {
  if (::fsync(fd_) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

void OutFile::close() {
  int fd = fd_;
  // Given up before closing, so that the destructor cannot close the same number a second time,
  // even after a throw.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

namespace {

RunError copyError(const std::filesystem::path& from, const std::filesystem::path& to, int err) {
  return RunError("FileCopyError",
                  "Не удалось скопировать " + quotedPath(from) + " в " + quotedPath(to) + ": " +
                      systemReason(err),
                  err);
}

RunError moveError(const std::filesystem::path& from, const std::filesystem::path& to, int err) {
  return RunError("FileMoveError",
                  "Не удалось переместить " + quotedPath(from) + " в " + quotedPath(to) + ": " +
                      systemReason(err),
                  err);
}

// Writes path as a whole through fill(OutFile&): to a fresh temporary name beside it, synced,
// then renamed over path. A copy error fill throws passes as it is; any other names path.
template <typename Fill>
void writeAtomically(const std::filesystem::path& path, Fill fill) {
  // O_EXCL on a fresh name: whatever stands beside path is never opened, let alone written.
  std::filesystem::path temporary;
  std::unique_ptr<OutFile> out;
  for (int attempt = 0; !out; ++attempt) {
    temporary = temporaryBeside(path);
    try {
      out = std::make_unique<OutFile>(temporary, OutFile::Existing::kFail);
    } catch (const RunError& e) {
      if (e.code() != EEXIST || attempt == 100)
        throw fileError(e.kind(), kCreateFailed, path, e.code());
    }
  }
  try {
    fill(*out);
    out->sync();
    out->close();
  } catch (const RunError& e) {
    out.reset();
    removeFile(temporary);
    if (e.kind() == "FileCopyError") throw;
    // Report the file the caller asked for, not our temporary name.
    throw fileError(e.kind(), kWriteFailed, path, e.code());
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    removeFile(temporary);
    throw fileError("FileCreateError", kCreateFailed, path, err);
  }
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
  writeAtomically(path, [&](OutFile& out) { out.write(content.data(), content.size()); });
}

void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::unique_ptr<InFile> in;
  try {
    in = std::make_unique<InFile>(from);
  } catch (const RunError& e) {
    throw copyError(from, to, e.code());
  }
  if (!in->isRegular()) throw copyError(from, to, EINVAL);
  writeAtomically(to, [&](OutFile& out) {
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
      size_t got = 0;
      try {
        got = in->read(buffer.data(), buffer.size());
      } catch (const RunError& e) {
        throw copyError(from, to, e.code());
      }
      if (got == 0) break;
      out.write(buffer.data(), got);
    }
  });
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return;
  int err = errno;
  if (err != EXDEV) throw moveError(from, to, err);
  // Another disk, as when "out" links to a card: copy and flush first, then remove, as mv does.
  try {
    copyFileAtomically(from, to);
  } catch (const RunError& e) {
    throw moveError(from, to, e.code());
  }
  removeFile(from);
}

bool moveFolderIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A plain rename would replace an empty folder that appeared at to meanwhile.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EEXIST) return false;
  if (err == EINVAL || err == ENOSYS) {
    // The file system cannot refuse by itself; nothing else writes here while we hold the lock.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
  }
  throw moveError(from, to, err);
}

// Opening read-only is enough for fsync and lets path be a folder too, whose entries are then
// flushed.
void syncToDisk(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw fileError("FileWriteError", kWriteFailed, path, errno);
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) throw fileError("FileWriteError", kWriteFailed, path, err);
}

bool isTemporaryFor(const std::string& entry, const std::string& name) {
  if (entry.size() != name.size() + 2 + kSuffixLength) return false;
  if (entry.compare(0, name.size() + 2, "." + name + ".") != 0) return false;
  return entry.find_first_not_of(kSuffixLetters, name.size() + 2) == std::string::npos;
}

std::string readWholeFile(const std::filesystem::path& path) {
  InFile in(path);
  if (!in.isRegular()) throw fileError("FileOpenError", kOpenFailed, path, EINVAL);
  std::string content;
  content.resize(static_cast<size_t>(in.size()));
  size_t have = 0;
  while (have < content.size()) {
    size_t got = in.read(content.data() + have, content.size() - have);
    if (got == 0) break;
    have += got;
  }
  content.resize(have);
  return content;
}

void removeFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }
