#include "cleanup_guard.h"

#include <unistd.h>

CleanupGuard::CleanupGuard(std::filesystem::path out) : out_(std::move(out)) {}

CleanupGuard::~CleanupGuard() {
  // rmdir takes only an empty folder: whatever another start put in it meanwhile stays.
  if (madeOut_ && !committed_) ::rmdir(out_.c_str());
}
