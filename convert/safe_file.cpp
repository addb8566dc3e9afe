#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "run_error.h"

namespace {

const char kOpenFailed[] = "Не удалось открыть файл";
const char kCreateFailed[] = "Не удалось создать файл";
const char kWriteFailed[] = "Не удалось записать файл";
const char kReadFailed[] = "Не удалось прочитать файл";

// Returns a fresh name beside path for a file that is renamed over path when complete.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  std::filesystem::path name = path.filename();
  return path.parent_path() / ("." + name.string() + ".tmp" + std::to_string(getpid()));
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

OutFile::OutFile(const std::filesystem::path& path) : path_(path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw fileError("FileCreateError", kCreateFailed, path, errno);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) throw fileError("FileCreateError", kCreateFailed, path, errno);
}

OutFile::~OutFile() {
  if (fd_ >= 0) ::close(fd_);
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

void OutFile::sync() {
  if (::fsync(fd_) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

void OutFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) throw fileError("FileWriteError", kWriteFailed, path_, errno);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
  std::filesystem::path temporary = temporaryBeside(path);
  try {
    OutFile out(temporary);
    out.write(content.data(), content.size());
    out.sync();
    out.close();
  } catch (const RunError& e) {
    removeFile(temporary);
    // Report the file the caller asked for, not our temporary name.
    throw fileError(e.kind(), e.kind() == "FileCreateError" ? kCreateFailed : kWriteFailed, path,
                    e.code());
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    removeFile(temporary);
    throw fileError("FileCreateError", kCreateFailed, path, err);
  }
}

void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::string content;
  try {
    content = readWholeFile(from);
  } catch (const RunError& e) {
    throw RunError("FileCopyError",
                   "Не удалось скопировать " + quotedPath(from) + " в " + quotedPath(to) + ": " +
                       std::strerror(e.code()),
                   e.code());
  }
  writeFileAtomically(to, content);
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int err = errno;
    throw RunError("FileMoveError",
                   "Не удалось переместить " + quotedPath(from) + " в " + quotedPath(to) + ": " +
                       std::strerror(err),
                   err);
  }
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
