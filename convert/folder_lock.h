#pragma once

#include <filesystem>

// An advisory lock on a folder, held until release() or until this object is destroyed. Starts that
// share a program folder take it so that their temporary files never mix. The lock writes nothing.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on folder if no other start holds it; returns false then.
  // Throws RunError("FolderError") when the folder cannot be opened or locked.
  bool tryTake(const std::filesystem::path& folder);
  // Waits until the other start lets the lock go, then takes it. Throws RunError("FolderError").
  void take();
  // Lets the lock go, so another start goes on while this one still shows its last box.
  void release();

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};
