// A preloaded library that makes one chosen write, rename, close or sync in the program folder
// fail, so a test can watch the run meet a full disk or a broken device at every such point.
//
// FOBRENT_FAULT_DIR    the program folder (absolute, as getcwd() gives it); only calls on files
//                      under it count, so X11 sockets, Qt's settings and logs are left alone.
// FOBRENT_FAULT_AT     the number (from 1) of the counted call that fails; 0 or unset: none.
// FOBRENT_FAULT_COUNT  a file that receives, at exit, how many calls were counted.
// FOBRENT_FAULT_STALL_ON  instead of failing, the first counted call whose "CALL PATH" contains
//                      this text blocks, after creating the file FOBRENT_FAULT_STALLED, until
//                      that file is removed (for good without one): a test can then kill or
//                      signal the run at a point of its choosing, without a race.
// Each injected failure is reported on stderr as "fault N: CALL PATH".
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

std::atomic<long> counted{0};

const char* folder() {
  static const char* dir = getenv("FOBRENT_FAULT_DIR");
  return dir;
}

long failAt() {
  static const long at = getenv("FOBRENT_FAULT_AT") ? atol(getenv("FOBRENT_FAULT_AT")) : 0;
  return at;
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool under(const std::string& path) {
  const char* dir = folder();
  if (dir == nullptr || *dir == '\0') return false;
  size_t n = strlen(dir);
  return path.compare(0, n, dir) == 0 && (path.size() == n || path[n] == '/');
}

std::string fdPath(int fd) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

std::string resolved(int dirfd, const char* path) {
  if (path == nullptr) return {};
  if (path[0] == '/') return path;
  std::string base;
  if (dirfd == AT_FDCWD) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    base = cwd;
  } else {
    base = fdPath(dirfd);
  }
  return base + "/" + path;
}

bool writable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// Blocks the calling thread when call on path is the chosen stall point, the first time only:
// until the marker file is removed, or for good without one.
void stallIfChosen(const char* call, const std::string& path) {
  static const char* on = getenv("FOBRENT_FAULT_STALL_ON");
  static std::atomic<bool> stalled{false};
  if (on == nullptr || *on == '\0' || stalled) return;
  if ((std::string(call) + " " + path).find(on) == std::string::npos) return;
  stalled = true;
  const char* marker = getenv("FOBRENT_FAULT_STALLED");
  if (marker == nullptr) {
    for (;;) pause();
  }
  FILE* out = real<FILE* (*)(const char*, const char*)>("fopen")(marker, "w");
  if (out != nullptr) real<int (*)(FILE*)>("fclose")(out);
  while (access(marker, F_OK) == 0) usleep(20000);
}

// Counts a call on path when it lies in the program folder; returns true when it must fail.
bool strikes(const char* call, const std::string& path) {
  if (!under(path)) return false;
  stallIfChosen(call, path);
  long n = ++counted;
  if (n != failAt()) return false;
  fprintf(stderr, "fault %ld: %s %s\n", n, call, path.c_str());
  return true;
}

bool strikesFd(const char* call, int fd) { return strikes(call, fdPath(fd)); }

struct Report {
  ~Report() {
    const char* file = getenv("FOBRENT_FAULT_COUNT");
    if (file == nullptr) return;
    FILE* out = real<FILE* (*)(const char*, const char*)>("fopen")(file, "w");
    if (out == nullptr) return;
    fprintf(out, "%ld\n", counted.load());
    real<int (*)(FILE*)>("fclose")(out);
  }
} report;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  if (strikesFd("write", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
  if (strikesFd("pwrite", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, data, n, at);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t at) {
  if (strikesFd("pwrite64", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return next(fd, data, n, at);
}

int close(int fd) {
  // Only files written to count: a failed close of one read from changes nothing.
  bool fail = writable(fd) && strikesFd("close", fd);
  static auto next = real<int (*)(int)>("close");
  int result = next(fd);
  if (fail) return errno = EIO, -1;
  return result;
}

int fsync(int fd) {
  if (strikesFd("fsync", fd)) return errno = EIO, -1;
  static auto next = real<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  if (strikesFd("fdatasync", fd)) return errno = EIO, -1;
  static auto next = real<int (*)(int)>("fdatasync");
  return next(fd);
}

size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
  if (strikesFd("fwrite", fileno(stream))) return errno = ENOSPC, 0;
  static auto next = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  return next(data, size, n, stream);
}

int fflush(FILE* stream) {
  if (stream != nullptr && writable(fileno(stream)) && strikesFd("fflush", fileno(stream)))
    return errno = EIO, EOF;
  static auto next = real<int (*)(FILE*)>("fflush");
  return next(stream);
}

int fclose(FILE* stream) {
  bool fail = writable(fileno(stream)) && strikesFd("fclose", fileno(stream));
  static auto next = real<int (*)(FILE*)>("fclose");
  int result = next(stream);
  if (fail) return errno = EIO, EOF;
  return result;
}

int rename(const char* from, const char* to) {
  if (strikes("rename", resolved(AT_FDCWD, to))) return errno = EIO, -1;
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (strikes("renameat", resolved(toDir, to))) return errno = EIO, -1;
  static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (strikes("renameat2", resolved(toDir, to))) return errno = EIO, -1;
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (strikes("mkdir", resolved(AT_FDCWD, path))) return errno = ENOSPC, -1;
  static auto next = real<int (*)(const char*, mode_t)>("mkdir");
  return next(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  if (strikes("mkdirat", resolved(dir, path))) return errno = ENOSPC, -1;
  static auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
  return next(dir, path, mode);
}

}  // extern "C"
