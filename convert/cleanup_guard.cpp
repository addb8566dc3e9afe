#include "cleanup_guard.h"

#include "book_package.h"

CleanupGuard::CleanupGuard(const BookNames& names, int32_t lastChunk)
    : names_(names), lastChunk_(lastChunk) {}

CleanupGuard::~CleanupGuard() { finish(); }

void CleanupGuard::finish() {
  if (finished_) return;
  finished_ = true;
  // The splitter cuts only the size that was checked, so no chunk lies past lastChunk.
  if (committed_)
    removeTemporaries(names_, lastChunk_);
  else
    discardBook(names_, lastChunk_, madeOut_);
}
