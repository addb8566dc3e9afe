#include "fs/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "fs/run_error.h"

namespace {

const char kOpenFailed[] = "Не удалось открыть файл";
const char kCreateFailed[] = "Не удалось создать файл";
const char kWriteFailed[] = "Не удалось записать файл";
const char kReadFailed[] = "Не удалось прочитать файл";

constexpr size_t kCopyBlock = 1 << 20;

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

}  // namespace

InFile::InFile(const std::filesystem::path& path) : path_(path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw fileError("FileOpenError", kOpenFailed, path, errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    int err = errno;
    ::close(fd_);
    fd_ = -1;
    throw fileError("FileOpenError", kOpenFailed, path, err);
  }
  regular_ = S_ISREG(st.st_mode);
  folder_ = S_ISDIR(st.st_mode);
  device_ = st.st_dev;
  inode_ = st.st_ino;
  size_ = regular_ ? st.st_size : 0;
  if (regular_) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InFile::~InFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t InFile::read(char* buffer, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw fileError("FileReadError", kReadFailed, path_, errno);
  }
}

size_t InFile::readAt(off_t offset, char* buffer, size_t n) const {
  for (;;) {
    ssize_t got = ::pread(fd_, buffer, n, offset);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw fileError("FileReadError", kReadFailed, path_, errno);
  }
}

size_t readFullyAt(const InFile& in, off_t offset, char* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    const size_t more = in.readAt(offset + static_cast<off_t>(got), buffer + got, n - got);
    if (more == 0) break;
    got += more;
  }
  return got;
}

std::string readUpTo(const InFile& in, size_t n) {
  std::string bytes(n, '\0');
  bytes.resize(readFullyAt(in, 0, bytes.data(), n));
  return bytes;
}

OutFile::OutFile(const std::filesystem::path& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) throw fileError("FileCreateError", kCreateFailed, path, errno);
}

OutFile::OutFile(int folder, const char* name, const std::filesystem::path& path) : path_(path) {
  fd_ = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) throw fileError("FileCreateError", kCreateFailed, path, errno);
}

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
}

mode_t OutFile::mode() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw fileError("FileCreateError", kCreateFailed, path_, errno);
  return st.st_mode;
}

void OutFile::write(const char* data, size_t n) {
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

void OutFile::startWriteback(off_t offset, off_t length) {
  ::sync_file_range(fd_, offset, length, SYNC_FILE_RANGE_WRITE);
}

void OutFile::sync() {
  if (::fsync(fd_) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

void OutFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

void writeNewFile(const std::filesystem::path& path, std::string_view content) {
  OutFile out(path);
  out.write(content.data(), content.size());
  out.close();
}

void writeNewFileAt(int folder, const char* name, const std::filesystem::path& path,
                    std::string_view content) {
  OutFile out(folder, name, path);
  out.write(content.data(), content.size());
  out.close();
}

void copyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::unique_ptr<InFile> in;
  try {
    in = std::make_unique<InFile>(from);
  } catch (const RunError& e) {
    throw copyError(from, to, e.code());
  }
  if (!in->isRegular()) throw copyError(from, to, EINVAL);
  OutFile out(to);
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
  out.sync();
  out.close();
}

void removeFile(const std::filesystem::path& path) { ::unlink(path.c_str()); }

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw moveError(from, to, errno);
}

FolderMove moveFolderIfAbsent(const std::filesystem::path& from, const std::filesystem::path& to) {
  return moveFolderIfAbsent(AT_FDCWD, from, to);
}

FolderMove moveFolderIfAbsent(int fromDir, const std::filesystem::path& from,
                              const std::filesystem::path& to) {
  // A plain rename would replace an empty folder that appeared at to meanwhile.
  if (::renameat2(fromDir, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return FolderMove::kMoved;
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // The file system cannot refuse by itself. Over a folder with files in it a rename fails
    // anyway; only one made empty in the moment between the look and the rename would go.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return FolderMove::kTaken;
    err = ::renameat(fromDir, from.c_str(), AT_FDCWD, to.c_str()) == 0 ? 0 : errno;
    if (err == 0) return FolderMove::kMoved;
  }
  if (err == EEXIST || err == ENOTEMPTY) return FolderMove::kTaken;
  if (err == EXDEV) return FolderMove::kOtherDisk;
  throw moveError(from, to, err);
}

FolderExchange exchangeFolders(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
    return FolderExchange::kExchanged;
  const int err = errno;
  // ENOENT names either side: only a missing to is no error.
  if (err == ENOENT && ::access(from.c_str(), F_OK) == 0) return FolderExchange::kAbsent;
  if (err == EXDEV) return FolderExchange::kOtherDisk;
  if (err == EINVAL || err == ENOSYS) {
    // Some file systems refuse the flag before they look at the names.
    struct stat st {};
    if (::lstat(to.c_str(), &st) != 0 && errno == ENOENT) return FolderExchange::kAbsent;
    return FolderExchange::kNoExchange;
  }
  throw moveError(from, to, err);
}

std::filesystem::path setAside(int fromDir, const std::filesystem::path& from,
                               const std::filesystem::path& folder) {
  // A folder of its own beside the book folder is free by making.
  std::string aside = folder.string() + ".XXXXXX";
  if (::mkdtemp(aside.data()) == nullptr)
    throw fileError("FileMoveError", "Не удалось создать папку", aside, errno);
  const std::filesystem::path kept = std::filesystem::path(aside) / folder.filename();
  int err = EEXIST;
  try {
    switch (moveFolderIfAbsent(fromDir, from, kept)) {
      case FolderMove::kMoved:
        return kept;
      case FolderMove::kOtherDisk:
        err = EXDEV;
        break;
      case FolderMove::kTaken:
        break;
    }
  } catch (const RunError&) {
    ::rmdir(aside.c_str());
    throw;
  }
  ::rmdir(aside.c_str());
  throw moveError(from, kept, err);
}

void syncToDisk(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw fileError("FileWriteError", kWriteFailed, path, errno);
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err != 0) throw fileError("FileWriteError", kWriteFailed, path, err);
}

bool makeFolder(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return false;
  throw fileError("FolderError", "Не удалось создать папку", path, errno);
}
