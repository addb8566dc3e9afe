#pragma once

#include <filesystem>

// Takes back the folder of books when a run that made it fails: made before the run's first
// write, it removes that folder when it ends without commit(), if the run made it and it is
// still empty. The run's own files live in its work folder, which goes by itself.
class CleanupGuard {
 public:
  // Guards out, the folder of books.
  explicit CleanupGuard(std::filesystem::path out);
  ~CleanupGuard();
  CleanupGuard(const CleanupGuard&) = delete;
  CleanupGuard& operator=(const CleanupGuard&) = delete;

  // Notes that out was made by this run, so taking back removes it.
  void outWasMade() { madeOut_ = true; }
  // Keeps out: the book is in it.
  void commit() { committed_ = true; }

 private:
  std::filesystem::path out_;
  bool madeOut_ = false;
  bool committed_ = false;
};
