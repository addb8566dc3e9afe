#include "fs/book_placement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <vector>

#include "base/ordered_ring.h"
#include "base/thread_pool.h"
#include "fs/book_folder_look.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

// Returns true unless a and b lie on different file systems, as far as stat tells.
bool maybeSameDisk(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_dev == sb.st_dev;
}

// Returns the files in the staging folder: the book's jar and descriptor, or its volumes'.
// Throws RunError("FileWriteError") when the folder cannot be listed.
std::vector<std::filesystem::path> stagedFiles(const std::filesystem::path& staging) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator at(staging, ec), end; !ec && at != end; at.increment(ec))
    files.push_back(at->path());
  if (ec) throw fileError("FileWriteError", "Не удалось записать файл", staging, ec.value());
  return files;
}

// Flushes each of files to the disk, in turn. Throws the first failure.
void syncEach(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) syncToDisk(file);
}

// Flushes work's staging folder to the disk with every file in it, once each, before it takes
// the book's name: the book is placed whole or not at all.
void flushStaged(const WorkFolder& work, ThreadPool& pool) {
  const std::filesystem::path staging = work.staging();
  std::vector<std::filesystem::path> jars, descriptors;
  for (std::filesystem::path& file : stagedFiles(staging))
    (file.extension() == ".jad" ? descriptors : jars).push_back(std::move(file));
  // The jars and the descriptors wait for the disk side by side; a descriptor's failure is
  // told first, as it would be one after the other. On a pool of one thread, or when the
  // descriptors are flushed before a worker has begun the jars, the caller flushes them next.
  std::exception_ptr jadFailure, jarFailure;
  {
    OrderedRing<char> beside(
        pool, 1, [&](size_t, char&) { syncEach(jars); }, 2);
    beside.push();
    try {
      syncEach(descriptors);
    } catch (...) {
      jadFailure = std::current_exception();
    }
    try {
      beside.take([](char&) {});
    } catch (...) {
      jarFailure = std::current_exception();
    }
  }
  if (jadFailure) std::rethrow_exception(jadFailure);
  if (jarFailure) std::rethrow_exception(jarFailure);
  syncToDisk(staging);
}

// Copies the staged book, every jar and descriptor of it, from work into a staging folder of
// there, flushed to the disk.
void copyStaged(const WorkFolder& work, const WorkFolder& there) {
  if (!makeFolder(there.staging()))
    throw fileError("FolderError", "Не удалось создать папку", there.staging(), EEXIST);
  for (const auto& entry : std::filesystem::directory_iterator(work.staging()))
    copyToNewFile(entry.path(), there.staging() / entry.path().filename());
  syncToDisk(there.staging());
}

// Puts what stood at the book folder, now at displaced in work, back in its place: exchanged
// with what stands there now, or moved there when nothing does; failing that, beside it under a
// name of its own, never to go with the work folder. Returns where it is now: the book folder,
// the place beside it, or displaced itself, with the reason in err, when it could not move.
std::filesystem::path giveBack(const BookPlace& place, const WorkFolder& work,
                               const std::filesystem::path& displaced, int& err) {
  try {
    switch (exchangeFolders(displaced, place.folder)) {
      case FolderExchange::kExchanged:
        return place.folder;
      case FolderExchange::kAbsent:
        if (moveFolderIfAbsent(displaced, place.folder) == FolderMove::kMoved) return place.folder;
        break;
      case FolderExchange::kNoExchange:
        // What stands there now, the new book as a rule, makes way into the staging folder.
        if (moveFolderIfAbsent(place.folder, work.staging()) == FolderMove::kMoved &&
            moveFolderIfAbsent(displaced, place.folder) == FolderMove::kMoved)
          return place.folder;
        break;
      case FolderExchange::kOtherDisk:
        break;
    }
  } catch (const RunError&) {
    // Still at displaced: set aside below.
  }
  try {
    return setAside(AT_FDCWD, displaced, place.folder);
  } catch (const RunError& e) {
    // The work folder keeps it: only what proves a book goes with it.
    err = e.code();
    return displaced;
  }
}

// Returns the end of a message that says where what stood at the book folder is, given back
// elsewhere than its place (giveBack).
std::string whereItIs(const std::filesystem::path& at, const std::filesystem::path& displaced,
                      int err) {
  if (at != displaced) return "теперь в " + quotedPath(at);
  return "осталось в " + quotedPath(at) + ": " + systemReason(err);
}

// Returns message, a failure after what stood at the book folder was moved out, with where that
// is now (giveBack).
std::string alsoWhereItIs(const std::string& message, const BookPlace& place,
                          const std::filesystem::path& at, const std::filesystem::path& displaced,
                          int err) {
  return message + "; то, что было в " + quotedPath(place.folder) + ", " +
         whereItIs(at, displaced, err);
}

// Returns the error for a book folder that changed while the book was made, whose content is now
// at (giveBack).
RunError changedError(const BookPlace& place, const std::filesystem::path& at,
                      const std::filesystem::path& displaced, int err) {
  return RunError("FileMoveError",
                  "Папка " + quotedPath(place.folder) +
                      " сменилась во время работы; то, что в ней было, " +
                      whereItIs(at, displaced, err),
                  at == displaced ? err : 0);
}

// Gives what stood at the book folder, now at displaced in work, back (giveBack). Returns kTaken
// when it is in its place again; else throws the error that says where it is.
FolderMove returnDisplaced(const BookPlace& place, const WorkFolder& work,
                           const std::filesystem::path& displaced) {
  int err = 0;
  const std::filesystem::path at = giveBack(place, work, displaced, err);
  if (at == place.folder) return FolderMove::kTaken;
  throw changedError(place, at, displaced, err);
}

// Lets what stood at the book folder, now at displaced in work, go with work once the new book
// is in place, when it proves a book; anything else goes back.
FolderMove keepOnlyABook(const BookPlace& place, const WorkFolder& work,
                         const std::filesystem::path& displaced) {
  // What stood there was looked at before the book was made: only a book may go now.
  if (holdsOnlyBook(place, displaced)) return FolderMove::kMoved;
  // Theirs goes back; were the new book taken away meanwhile, to a name that is free.
  return returnDisplaced(place, work, displaced);
}

// Replaces the book where the file system cannot exchange: what stands there moves into the
// work folder first (displaced), then the staged book takes its place, and what stood there
// goes only if it proves a book (keepOnlyABook). Whatever fails after the first move puts back
// what stood there, and the error says where it is when it could not go back.
FolderMove replaceByMoves(const BookPlace& place, const WorkFolder& work) {
  const std::filesystem::path displaced = work.displaced();
  FolderMove out = FolderMove::kTaken;
  try {
    out = moveFolderIfAbsent(place.folder, displaced);
  } catch (const RunError& e) {
    if (e.code() != ENOENT) throw;
    // Gone since the look: nothing to replace.
    return moveFolderIfAbsent(work.staging(), place.folder);
  }
  if (out == FolderMove::kOtherDisk) return FolderMove::kOtherDisk;
  if (out == FolderMove::kTaken)
    throw RunError("FileMoveError",
                   "Не удалось переместить " + quotedPath(place.folder) + " в " +
                       quotedPath(displaced) + ": " + systemReason(EEXIST),
                   EEXIST);
  FolderMove in = FolderMove::kTaken;
  try {
    in = moveFolderIfAbsent(work.staging(), place.folder);
  } catch (const RunError& e) {
    int err = 0;
    const std::filesystem::path at = giveBack(place, work, displaced, err);
    if (at == place.folder) throw;
    throw RunError(e.kind(), alsoWhereItIs(e.what(), place, at, displaced, err), e.code());
  }
  if (in == FolderMove::kOtherDisk) {
    int err = 0;
    const std::filesystem::path at = giveBack(place, work, displaced, err);
    if (at == place.folder) return FolderMove::kOtherDisk;
    throw RunError("FileMoveError",
                   alsoWhereItIs("Не удалось переместить " + quotedPath(work.staging()) + " в " +
                                     quotedPath(place.folder) + ": " + systemReason(EXDEV),
                                 place, at, displaced, err),
                   EXDEV);
  }
  if (in == FolderMove::kMoved) return keepOnlyABook(place, work, displaced);
  // Something took the book folder in the moment it was free: theirs goes back or beside it.
  return returnDisplaced(place, work, displaced);
}

// Puts work's staging folder at the book folder: renamed there when nothing stands there, or with
// replace exchanged with the book that stands there, which then lies in work, to go with it once
// it proves a book; anything else there goes back.
FolderMove putInPlace(const BookPlace& place, WorkFolder& work, bool replace) {
  const std::filesystem::path staged = work.staging();
  if (!replace) return moveFolderIfAbsent(staged, place.folder);
  // Noted before anything moves: a run that dies from here on leaves to the next start what
  // stood there, and it lets go only of a book.
  work.noteReplacing(place.folder, place.jar, place.jad);
  switch (exchangeFolders(staged, place.folder)) {
    case FolderExchange::kExchanged:
      return keepOnlyABook(place, work, staged);
    case FolderExchange::kNoExchange:
      return replaceByMoves(place, work);
    case FolderExchange::kOtherDisk:
      return FolderMove::kOtherDisk;
    case FolderExchange::kAbsent:
      break;
  }
  return moveFolderIfAbsent(staged, place.folder);
}

}  // namespace

bool holdsOnlyBook(const BookPlace& place, const std::filesystem::path& folder) {
  return !whyNotABook(AT_FDCWD, folder, place.jar, place.jad);
}

bool createOutFolder(const BookPlace& place) {
  // "out" usually exists from an earlier book.
  if (::mkdir(place.out.c_str(), 0777) == 0) return true;
  if (errno == ENOENT)
    throw RunError("FolderError",
                   "Не удалось создать папку для книг " + quotedPath(place.out) + ": нет папки " +
                       quotedPath(place.out.parent_path()),
                   ENOENT);
  if (errno != EEXIST) throw fileError("FolderError", "Не удалось создать папку", place.out, errno);
  if (std::error_code ec; !std::filesystem::is_directory(place.out, ec))
    throw RunError(
        "FolderError",
        "Папка для книг " + quotedPath(place.out) + " занята файлом: " + systemReason(ENOTDIR),
        ENOTDIR);
  return false;
}

bool placeBook(const BookPlace& place, WorkFolder& work, ThreadPool& pool, bool replace) {
  const bool sameDisk = maybeSameDisk(work.path(), place.out);
  // A copy elsewhere is flushed instead.
  if (sameDisk) flushStaged(work, pool);
  FolderMove moved = sameDisk ? putInPlace(place, work, replace) : FolderMove::kOtherDisk;
  if (moved == FolderMove::kOtherDisk) {
    // A card or a stick: the copy is made whole over there, then renamed in one step as well.
    WorkFolder there(place.out);
    copyStaged(work, there);
    moved = putInPlace(place, there, replace);
    if (moved == FolderMove::kOtherDisk)
      throw RunError("FileMoveError",
                     "Не удалось переместить " + quotedPath(there.staging()) + " в " +
                         quotedPath(place.folder) + ": " + systemReason(EXDEV),
                     EXDEV);
  }
  if (moved == FolderMove::kTaken) return false;
  // The book is whole and in place by now; a late flush failure of "out" must not undo it.
  try {
    syncToDisk(place.out);
  } catch (const RunError&) {
  }
  return true;
}
