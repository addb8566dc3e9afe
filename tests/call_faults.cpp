#include "call_faults.h"

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> fdopendirError{0};

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void failNextFdopendir(int err) { fdopendirError = err; }

extern "C" {

DIR* fdopendir(int fd) {
  if (const int err = fdopendirError.exchange(0)) {
    errno = err;
    return nullptr;
  }
  static auto next = real<DIR* (*)(int)>("fdopendir");
  return next(fd);
}

}  // extern "C"
