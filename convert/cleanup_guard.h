#pragma once

#include <cstdint>

#include "book_names.h"

// Takes back everything a run writes for one book unless the run commits it. Made before the
// run's first write; when it ends, by finish() or by going out of scope on a failure, it deletes
// the temporaries and, unless the book was committed, BOOK.jar, BOOK.jad, the staging folder
// and "out" if the run made it.
class CleanupGuard {
 public:
  // Guards the names of the book whose chunks are 0..lastChunk.
  CleanupGuard(const BookNames& names, int32_t lastChunk);
  ~CleanupGuard();
  CleanupGuard(const CleanupGuard&) = delete;
  CleanupGuard& operator=(const CleanupGuard&) = delete;

  // Notes that "out" was made by this run, so taking back removes it.
  void outWasMade() { madeOut_ = true; }
  // Keeps the book: it is in its folder, and only the temporaries are left to delete.
  void commit() { committed_ = true; }
  // Deletes what is to go now; later calls and the end of scope do nothing more.
  void finish();

 private:
  const BookNames& names_;
  int32_t lastChunk_;
  bool madeOut_ = false;
  bool committed_ = false;
  bool finished_ = false;
};
