#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// A run's private folder: made fresh by mkdtemp, marked as this program's own by a file inside
// that the run keeps locked for as long as it lives. Everything the run writes goes in here, so
// no name of its own ever meets a file of the user's, and the folder goes with all it holds.
class WorkFolder {
 public:
  // Makes the folder inside place, which must exist. Throws RunError("FolderError").
  explicit WorkFolder(const std::filesystem::path& place);
  // Removes the folder unless remove() did already.
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // Returns the folder's full path.
  const std::filesystem::path& path() const { return path_; }
  // Returns the path of name inside the folder.
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  // Returns the folder inside this one where the book is assembled before it is put in place.
  std::filesystem::path staging() const;
  // Returns where what stood at the book folder is moved when the file system cannot exchange
  // it with the staging folder.
  std::filesystem::path displaced() const;
  // Notes, flushed to the disk, that the staging folder is about to take the place of what
  // stands at folder, a book of jar and jad as far as the run knows: from then on only what
  // proves a book, or the run's own staging folder, goes with this folder; anything else is
  // kept, and a later sweep puts it back or beside folder. The staging folder is held open until
  // remove(), so no other folder can take its number meanwhile. Throws RunError("FileWriteError").
  void noteReplacing(const std::filesystem::path& folder, const std::string& jar,
                     const std::string& jad);
  // Removes the folder with everything in it, then lets its lock go; what a replacement displaced
  // and cannot be proved a book stays, in the folder. Failures are ignored, as for any
  // temporary; later calls do nothing.
  void remove() noexcept;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  int lock_ = -1;
  int staged_ = -1;
};

// Returns true when name, an entry of the folder place, may be a work folder by its name. Only its
// marker and lock can prove it one.
bool namedLikeWorkFolder(const std::string& name);

// Removes the work folder name in place (held open as placeFd) when it is one of this program's
// whose run has ended without removing it: it holds the marker, and the marker's lock is free;
// or, its run killed while marking it, nothing but the marker's draft, its lock and the folder's
// free.
// What its replacement displaced goes first back to the book folder or beside it unless it
// proves a book; what cannot go stays, with the folder. Returns true when it was removed. Never
// throws.
bool removeIfDead(int placeFd, const char* name) noexcept;

// Removes everything inside the folder open as fd, never following a link. Failures are ignored.
void removeContents(int fd) noexcept;
