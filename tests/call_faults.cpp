#include "call_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <string.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> fdopendirError{0};
std::atomic<const char*> unlinkKiller{nullptr};

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void failNextFdopendir(int err) { fdopendirError = err; }

void killAtUnlinkOf(const char* name) { unlinkKiller = name; }

extern "C" {

DIR* fdopendir(int fd) {
  if (const int err = fdopendirError.exchange(0)) {
    errno = err;
    return nullptr;
  }
  static auto next = real<DIR* (*)(int)>("fdopendir");
  return next(fd);
}

int unlinkat(int dir, const char* name, int flags) {
  const char* killer = unlinkKiller.load();
  if (killer != nullptr && strcmp(name, killer) == 0) raise(SIGKILL);
  static auto next = real<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, name, flags);
}

}  // extern "C"
