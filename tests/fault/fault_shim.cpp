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
// FOBRENT_FAULT_STALL_TIMES  how many calls that FOBRENT_FAULT_STALL_ON matches stall, each in
//                      turn as above, the file made anew for each; 0 or unset: the first only.
// FOBRENT_FAULT_FAIL_ON  the first counted call whose "CALL PATH" contains this text fails; with
//                      a '*' in it, the text is a pattern the whole "CALL PATH" must match
//                      (fnmatch), for a file whose folder has a name made at random.
// FOBRENT_FAULT_FAIL_SKIP  how many calls that FOBRENT_FAULT_FAIL_ON matches go through before
//                      the one that fails; 0 or unset: the first one fails.
// FOBRENT_FAULT_FAIL_TIMES  how many matching calls fail, one after the other, once the skipped
//                      ones went through; 0 or unset: one.
// FOBRENT_FAULT_NO_EXCHANGE  an errno number: every renameat2 with RENAME_EXCHANGE under
//                      FOBRENT_FAULT_DIR fails with it, as on a file system that cannot exchange
//                      (22, EINVAL: exFAT, FUSE, some NFS; 38, ENOSYS: an old kernel). It is
//                      counted, stalled and failed by the settings above first, as any call.
// FOBRENT_FAULT_SYNCS  a file that receives, at exit, the path of every fsync and fdatasync
//                      under FOBRENT_FAULT_DIR, one a line, as the file was named at the time.
// Each injected failure is reported on stderr as "fault N: CALL PATH". The variables are read at
// load and then taken out of the environment: a child of the program that inherits the shim
// through LD_PRELOAD (a D-Bus daemon Qt starts, say) counts nothing and writes no count. Leave
// LD_PRELOAD itself alone: AddressSanitizer reads it again after this has run.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

std::atomic<long> counted{0};

// Plain buffers, filled before main: the library's constructor may run before the sanitizer
// runtime is ready, so it neither allocates nor calls string functions the runtime intercepts.
// Zero, hence empty, until then.
struct Settings {
  char dir[PATH_MAX];      // FOBRENT_FAULT_DIR
  long at;                 // FOBRENT_FAULT_AT
  char count[PATH_MAX];    // FOBRENT_FAULT_COUNT
  char stallOn[PATH_MAX];  // FOBRENT_FAULT_STALL_ON
  char stalled[PATH_MAX];  // FOBRENT_FAULT_STALLED
  char failOn[PATH_MAX];   // FOBRENT_FAULT_FAIL_ON
  char syncs[PATH_MAX];    // FOBRENT_FAULT_SYNCS
  long failSkip;           // FOBRENT_FAULT_FAIL_SKIP
  long stallTimes;         // FOBRENT_FAULT_STALL_TIMES
  long failTimes;          // FOBRENT_FAULT_FAIL_TIMES
  long noExchange;         // FOBRENT_FAULT_NO_EXCHANGE
} settings;

// Copies the variable name into to, then takes it out of the environment.
template <size_t N>
void take(const char* name, char (&to)[N]) {
  if (const char* value = getenv(name))
    for (size_t i = 0; i + 1 < N && value[i] != '\0'; ++i) to[i] = value[i];
  unsetenv(name);
}

// Reads the variable name as a decimal number into to, then takes it out of the environment.
void takeNumber(const char* name, long& to) {
  char text[32] = {};
  take(name, text);
  for (const char* digit = text; *digit >= '0' && *digit <= '9'; ++digit)
    to = to * 10 + (*digit - '0');
}

__attribute__((constructor)) void readSettings() {
  take("FOBRENT_FAULT_DIR", settings.dir);
  takeNumber("FOBRENT_FAULT_AT", settings.at);
  take("FOBRENT_FAULT_COUNT", settings.count);
  take("FOBRENT_FAULT_STALL_ON", settings.stallOn);
  take("FOBRENT_FAULT_STALLED", settings.stalled);
  take("FOBRENT_FAULT_FAIL_ON", settings.failOn);
  take("FOBRENT_FAULT_SYNCS", settings.syncs);
  takeNumber("FOBRENT_FAULT_FAIL_SKIP", settings.failSkip);
  takeNumber("FOBRENT_FAULT_STALL_TIMES", settings.stallTimes);
  takeNumber("FOBRENT_FAULT_FAIL_TIMES", settings.failTimes);
  takeNumber("FOBRENT_FAULT_NO_EXCHANGE", settings.noExchange);
}

// Whether the shim has a folder to watch. Checked before anything else in a wrapper: the
// sanitizer runtime makes its report folder through mkdir before any of this is set up.
bool armed() { return settings.dir[0] != '\0'; }

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool under(const std::string& path) {
  const char* dir = settings.dir;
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

// Blocks the calling thread when call on path is the chosen stall point, as many times as
// chosen: until the marker file is removed, or for good without one.
void stallIfChosen(const char* call, const std::string& path) {
  static std::atomic<long> stalled{0};
  const char* on = settings.stallOn;
  if (*on == '\0' || stalled >= (settings.stallTimes > 0 ? settings.stallTimes : 1)) return;
  if ((std::string(call) + " " + path).find(on) == std::string::npos) return;
  ++stalled;
  const char* marker = settings.stalled;
  if (*marker == '\0') {
    for (;;) pause();
  }
  FILE* out = real<FILE* (*)(const char*, const char*)>("fopen")(marker, "w");
  if (out != nullptr) real<int (*)(FILE*)>("fclose")(out);
  while (access(marker, F_OK) == 0) usleep(20000);
}

// Returns true for the first call on path that matches the chosen failure, "CALL PATH": a fault
// found by what it hits rather than by its number, which changes with the book.
bool failsByName(const char* call, const std::string& path) {
  static std::atomic<long> failed{0};
  const char* on = settings.failOn;
  if (*on == '\0' || failed >= (settings.failTimes > 0 ? settings.failTimes : 1)) return false;
  const std::string hit = std::string(call) + " " + path;
  if (strchr(on, '*') != nullptr ? fnmatch(on, hit.c_str(), 0) != 0
                                 : hit.find(on) == std::string::npos)
    return false;
  static std::atomic<long> passed{0};
  if (passed++ < settings.failSkip) return false;
  ++failed;
  fprintf(stderr, "fault: %s %s\n", call, path.c_str());
  return true;
}

// Counts a call on path when it lies in the program folder; returns true when it must fail.
bool strikes(const char* call, const std::string& path) {
  if (!under(path)) return false;
  stallIfChosen(call, path);
  if (failsByName(call, path)) return true;
  long n = ++counted;
  if (n != settings.at) return false;
  fprintf(stderr, "fault %ld: %s %s\n", n, call, path.c_str());
  return true;
}

bool strikesFd(const char* call, int fd) { return strikes(call, fdPath(fd)); }

// The paths flushed so far, for FOBRENT_FAULT_SYNCS; made before report, so gone after it.
std::mutex syncedLock;
std::string synced;

// Counts a flush of fd as strikesFd does, noting its path; returns true when it must fail.
bool strikesSync(const char* call, int fd) {
  std::string path = fdPath(fd);
  if (settings.syncs[0] != '\0' && under(path)) {
    std::lock_guard<std::mutex> lock(syncedLock);
    synced += path + "\n";
  }
  return strikes(call, path);
}

// Writes text to the file named by setting, when one is named.
void writeAtExit(const char* file, const std::string& text) {
  if (*file == '\0') return;
  FILE* out = real<FILE* (*)(const char*, const char*)>("fopen")(file, "w");
  if (out == nullptr) return;
  fputs(text.c_str(), out);
  real<int (*)(FILE*)>("fclose")(out);
}

struct Report {
  ~Report() {
    writeAtExit(settings.count, std::to_string(counted.load()) + "\n");
    std::lock_guard<std::mutex> lock(syncedLock);
    writeAtExit(settings.syncs, synced);
  }
} report;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
  if (armed() && strikesFd("write", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t at) {
  if (armed() && strikesFd("pwrite", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, data, n, at);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t at) {
  if (armed() && strikesFd("pwrite64", fd)) return errno = ENOSPC, -1;
  static auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return next(fd, data, n, at);
}

int close(int fd) {
  // Only files written to count: a failed close of one read from changes nothing.
  bool fail = armed() && writable(fd) && strikesFd("close", fd);
  static auto next = real<int (*)(int)>("close");
  int result = next(fd);
  if (fail) return errno = EIO, -1;
  return result;
}

int fsync(int fd) {
  if (armed() && strikesSync("fsync", fd)) return errno = EIO, -1;
  static auto next = real<int (*)(int)>("fsync");
  return next(fd);
}

int fdatasync(int fd) {
  if (armed() && strikesSync("fdatasync", fd)) return errno = EIO, -1;
  static auto next = real<int (*)(int)>("fdatasync");
  return next(fd);
}

size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
  if (armed() && strikesFd("fwrite", fileno(stream))) return errno = ENOSPC, 0;
  static auto next = real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  return next(data, size, n, stream);
}

int fflush(FILE* stream) {
  if (armed() && stream != nullptr && writable(fileno(stream)) &&
      strikesFd("fflush", fileno(stream)))
    return errno = EIO, EOF;
  static auto next = real<int (*)(FILE*)>("fflush");
  return next(stream);
}

int fclose(FILE* stream) {
  bool fail = armed() && writable(fileno(stream)) && strikesFd("fclose", fileno(stream));
  static auto next = real<int (*)(FILE*)>("fclose");
  int result = next(stream);
  if (fail) return errno = EIO, EOF;
  return result;
}

int rename(const char* from, const char* to) {
  if (armed() && strikes("rename", resolved(AT_FDCWD, to))) return errno = EIO, -1;
  static auto next = real<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (armed() && strikes("renameat", resolved(toDir, to))) return errno = EIO, -1;
  static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (armed() && strikes("renameat2", resolved(toDir, to))) return errno = EIO, -1;
  if (armed() && settings.noExchange != 0 && (flags & RENAME_EXCHANGE) != 0 &&
      under(resolved(toDir, to)))
    return errno = static_cast<int>(settings.noExchange), -1;
  static auto next = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) {
  if (armed() && strikes("mkdir", resolved(AT_FDCWD, path))) return errno = ENOSPC, -1;
  static auto next = real<int (*)(const char*, mode_t)>("mkdir");
  return next(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  if (armed() && strikes("mkdirat", resolved(dir, path))) return errno = ENOSPC, -1;
  static auto next = real<int (*)(int, const char*, mode_t)>("mkdirat");
  return next(dir, path, mode);
}

}  // extern "C"
