#include "package/book_package.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include "fs/book_folder_look.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/archiver.h"
#include "package/line_list.h"
#include "package/manifest.h"
#include "package/splitter.h"

namespace {

// Returns true unless a and b lie on different file systems, as far as stat tells.
bool maybeSameDisk(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_dev == sb.st_dev;
}

// Moves BOOK.jad and BOOK.jar from work into its staging folder, flushed to the disk with it
// when that is the book that will be kept; a copy elsewhere is flushed instead.
void stage(const BookNames& names, const WorkFolder& work, bool kept) {
  const std::filesystem::path staging = work.staging();
  moveFile(work.file(names.jad), staging / names.jad);
  moveFile(work.file(names.jar), staging / names.jar);
  if (!kept) return;
  // The two flushes wait for the disk side by side; the descriptor's failure is told first, as
  // it would be one after the other.
  std::exception_ptr jarFailure;
  std::thread jar;
  try {
    jar = std::thread([&] {
      try {
        syncToDisk(staging / names.jar);
      } catch (...) {
        jarFailure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    syncToDisk(staging / names.jad);
    syncToDisk(staging / names.jar);
    syncToDisk(staging);
    return;
  }
  std::exception_ptr jadFailure;
  try {
    syncToDisk(staging / names.jad);
  } catch (...) {
    jadFailure = std::current_exception();
  }
  jar.join();
  if (jadFailure) std::rethrow_exception(jadFailure);
  if (jarFailure) std::rethrow_exception(jarFailure);
  syncToDisk(staging);
}

// Copies the staged book, every jar and descriptor of it, from work into a staging folder of
// there, flushed to the disk.
void copyStaged(const WorkFolder& work, const WorkFolder& there) {
  createStaging(there);
  for (const auto& entry : std::filesystem::directory_iterator(work.staging()))
    copyToNewFile(entry.path(), there.staging() / entry.path().filename());
  syncToDisk(there.staging());
}

// Puts what stood at the book folder, now at displaced in work, back in its place: exchanged
// with what stands there now, or moved there when nothing does; failing that, beside it under a
// name of its own, never to go with the work folder. Returns where it is now: the book folder,
// the place beside it, or displaced itself, with the reason in err, when it could not move.
std::filesystem::path giveBack(const BookNames& names, const WorkFolder& work,
                               const std::filesystem::path& displaced, int& err) {
  try {
    switch (exchangeFolders(displaced, names.folder)) {
      case FolderExchange::kExchanged:
        return names.folder;
      case FolderExchange::kAbsent:
        if (moveFolderIfAbsent(displaced, names.folder) == FolderMove::kMoved) return names.folder;
        break;
      case FolderExchange::kNoExchange:
        // What stands there now, the new book as a rule, makes way into the staging folder.
        if (moveFolderIfAbsent(names.folder, work.staging()) == FolderMove::kMoved &&
            moveFolderIfAbsent(displaced, names.folder) == FolderMove::kMoved)
          return names.folder;
        break;
      case FolderExchange::kOtherDisk:
        break;
    }
  } catch (const RunError&) {
    // Still at displaced: set aside below.
  }
  try {
    return setAside(AT_FDCWD, displaced, names.folder);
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
std::string alsoWhereItIs(const std::string& message, const BookNames& names,
                          const std::filesystem::path& at, const std::filesystem::path& displaced,
                          int err) {
  return message + "; то, что было в " + quotedPath(names.folder) + ", " +
         whereItIs(at, displaced, err);
}

// Returns the error for a book folder that changed while the book was made, whose content is now
// at (giveBack).
RunError changedError(const BookNames& names, const std::filesystem::path& at,
                      const std::filesystem::path& displaced, int err) {
  return RunError("FileMoveError",
                  "Папка " + quotedPath(names.folder) +
                      " сменилась во время работы; то, что в ней было, " +
                      whereItIs(at, displaced, err),
                  at == displaced ? err : 0);
}

// Gives what stood at the book folder, now at displaced in work, back (giveBack). Returns kTaken
// when it is in its place again; else throws the error that says where it is.
FolderMove returnDisplaced(const BookNames& names, const WorkFolder& work,
                           const std::filesystem::path& displaced) {
  int err = 0;
  const std::filesystem::path at = giveBack(names, work, displaced, err);
  if (at == names.folder) return FolderMove::kTaken;
  throw changedError(names, at, displaced, err);
}

// Lets what stood at the book folder, now at displaced in work, go with work once the new book
// is in place, when it proves a book; anything else goes back.
FolderMove keepOnlyABook(const BookNames& names, const WorkFolder& work,
                         const std::filesystem::path& displaced) {
  // What stood there was looked at before the book was made: only a book may go now.
  if (holdsOnlyBook(names, displaced)) return FolderMove::kMoved;
  // Theirs goes back; were the new book taken away meanwhile, to a name that is free.
  return returnDisplaced(names, work, displaced);
}

// Replaces the book where the file system cannot exchange: what stands there moves into the
// work folder first (displaced), then the staged book takes its place, and what stood there
// goes only if it proves a book (keepOnlyABook). Whatever fails after the first move puts back
// what stood there, and the error says where it is when it could not go back.
FolderMove replaceByMoves(const BookNames& names, const WorkFolder& work) {
  const std::filesystem::path displaced = work.displaced();
  FolderMove out = FolderMove::kTaken;
  try {
    out = moveFolderIfAbsent(names.folder, displaced);
  } catch (const RunError& e) {
    if (e.code() != ENOENT) throw;
    // Gone since the look: nothing to replace.
    return moveFolderIfAbsent(work.staging(), names.folder);
  }
  if (out == FolderMove::kOtherDisk) return FolderMove::kOtherDisk;
  if (out == FolderMove::kTaken)
    throw RunError("FileMoveError",
                   "Не удалось переместить " + quotedPath(names.folder) + " в " +
                       quotedPath(displaced) + ": " + systemReason(EEXIST),
                   EEXIST);
  FolderMove in = FolderMove::kTaken;
  try {
    in = moveFolderIfAbsent(work.staging(), names.folder);
  } catch (const RunError& e) {
    int err = 0;
    const std::filesystem::path at = giveBack(names, work, displaced, err);
    if (at == names.folder) throw;
    throw RunError(e.kind(), alsoWhereItIs(e.what(), names, at, displaced, err), e.code());
  }
  if (in == FolderMove::kOtherDisk) {
    int err = 0;
    const std::filesystem::path at = giveBack(names, work, displaced, err);
    if (at == names.folder) return FolderMove::kOtherDisk;
    throw RunError("FileMoveError",
                   alsoWhereItIs("Не удалось переместить " + quotedPath(work.staging()) + " в " +
                                     quotedPath(names.folder) + ": " + systemReason(EXDEV),
                                 names, at, displaced, err),
                   EXDEV);
  }
  if (in == FolderMove::kMoved) return keepOnlyABook(names, work, displaced);
  // Something took the book folder in the moment it was free: theirs goes back or beside it.
  return returnDisplaced(names, work, displaced);
}

// Puts work's staging folder at the book folder: renamed there when nothing stands there, or with
// replace exchanged with the book that stands there, which then lies in work, to go with it once
// it proves a book; anything else there goes back.
FolderMove putInPlace(const BookNames& names, WorkFolder& work, bool replace) {
  const std::filesystem::path staged = work.staging();
  if (!replace) return moveFolderIfAbsent(staged, names.folder);
  // Noted before anything moves: a run that dies from here on leaves to the next start what
  // stood there, and it lets go only of a book.
  work.noteReplacing(names.folder, names.jar, names.jad);
  switch (exchangeFolders(staged, names.folder)) {
    case FolderExchange::kExchanged:
      return keepOnlyABook(names, work, staged);
    case FolderExchange::kNoExchange:
      return replaceByMoves(names, work);
    case FolderExchange::kOtherDisk:
      return FolderMove::kOtherDisk;
    case FolderExchange::kAbsent:
      break;
  }
  return moveFolderIfAbsent(staged, names.folder);
}

}  // namespace

bool holdsOnlyBook(const BookNames& names, const std::filesystem::path& folder) {
  return !whyNotABook(AT_FDCWD, folder, names.jar, names.jad);
}

int32_t lastChunkFor(int64_t size) {
  return size <= 0 ? 0 : static_cast<int32_t>((size - 1) / kChunkSize);
}

void copyTemplate(const BookNames& names, const WorkFolder& work, const TemplateJar& templateJar) {
  writeNewFile(work.file(names.jar), templateJar.bytes);
}

std::vector<std::string> listLines(int32_t lastChunk, bool withContents) {
  std::vector<std::string> lines;
  for (int32_t j = 0; j <= lastChunk; ++j) lines.push_back(chunkName(j));
  lines.push_back(kSizeName);
  if (withContents) lines.push_back(kContentsName);
  return lines;
}

void writeListFile(const BookNames& names, const WorkFolder& work, int32_t lastChunk,
                   bool withContents) {
  saveLineList(work.file(names.list), listLines(lastChunk, withContents));
}

bool createOutFolder(const BookNames& names) {
  // "out" usually exists from an earlier book.
  if (::mkdir(names.out.c_str(), 0777) == 0) return true;
  if (errno == ENOENT)
    throw RunError("FolderError",
                   "Не удалось создать папку для книг " + quotedPath(names.out) + ": нет папки " +
                       quotedPath(names.out.parent_path()),
                   ENOENT);
  if (errno != EEXIST) throw fileError("FolderError", "Не удалось создать папку", names.out, errno);
  if (std::error_code ec; !std::filesystem::is_directory(names.out, ec))
    throw RunError(
        "FolderError",
        "Папка для книг " + quotedPath(names.out) + " занята файлом: " + systemReason(ENOTDIR),
        ENOTDIR);
  return false;
}

void createStaging(const WorkFolder& work) {
  if (!makeFolder(work.staging()))
    throw fileError("FolderError", "Не удалось создать папку", work.staging(), EEXIST);
}

std::unique_ptr<Archiver> startArchive(const BookNames& names, const WorkFolder& work,
                                       const ChunkFolders& chunks, const TemplateJar& templateJar,
                                       int level, unsigned threads, bool withContents) {
  // The chunk files are written by the pool's threads, many at once. One thread a core: a
  // thread more makes two deflaters share a core and its caches, which costs a large book
  // 4-10 %. On one or two cores a thread more keeps a core busy while a thread just woken waits
  // for the other, busy with reading the book.
  const unsigned cores = availableCores();
  const unsigned byDefault = cores > 2 ? cores : cores + 1;
  return std::make_unique<Archiver>(templateJar, work.file(names.jar),
                                    listLines(chunks.lastChunk(), withContents), names.suite,
                                    threads == 0 ? byDefault : threads, level, &chunks);
}

void buildArchive(Archiver& archive, const SplitResult& split, const std::string& contents) {
  // The size file's bytes as written, without reading them back.
  std::string size = sizeFileText(split);
  archive.takeChunk(split.lastChunk + 1, size.data(), size.size());
  if (!contents.empty()) archive.takeChunk(split.lastChunk + 2, contents.data(), contents.size());
  archive.finish();
}

std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity) {
  // The suite's own attributes as its manifest has them: a phone refuses a jad that differs.
  return "MIDlet-1: " + identity.midlet + "\nMIDlet-Jar-Size: " + std::to_string(jarSize) +
         "\nMIDlet-Jar-URL: " + jarUrl(names.jar) + "\nMIDlet-Name: " + names.suite +
         "\nMIDlet-Vendor: " + identity.vendor + "\nMIDlet-Version: " + identity.version + "\n";
}

int32_t writeDescriptor(const BookNames& names, const WorkFolder& work, const FileSystemObject& fso,
                        const SuiteIdentity& identity) {
  const std::filesystem::path jar = work.file(names.jar);
  int64_t size = fso.GetFile(jar).size();
  if (size > INT32_MAX) throw fileError("FileSystemError", "Архив слишком велик", jar, EFBIG);
  // The whole text is one line of a line list, so it ends with LF CR LF.
  saveLineList(work.file(names.jad), {descriptorText(names, static_cast<int32_t>(size), identity)});
  return static_cast<int32_t>(size);
}

bool placeBook(const BookNames& names, WorkFolder& work, bool replace) {
  const bool sameDisk = maybeSameDisk(work.path(), names.out);
  stage(names, work, sameDisk);
  return placeStaged(names, work, replace, sameDisk);
}

bool placeStaged(const BookNames& names, WorkFolder& work, bool replace, bool sameDisk) {
  FolderMove moved = sameDisk ? putInPlace(names, work, replace) : FolderMove::kOtherDisk;
  if (moved == FolderMove::kOtherDisk) {
    // A card or a stick: the copy is made whole over there, then renamed in one step as well.
    WorkFolder there(names.out);
    copyStaged(work, there);
    moved = putInPlace(names, there, replace);
    if (moved == FolderMove::kOtherDisk)
      throw RunError("FileMoveError",
                     "Не удалось переместить " + quotedPath(there.staging()) + " в " +
                         quotedPath(names.folder) + ": " + systemReason(EXDEV),
                     EXDEV);
  }
  if (moved == FolderMove::kTaken) return false;
  // The book is whole and in place by now; a late flush failure of "out" must not undo it.
  try {
    syncToDisk(names.out);
  } catch (const RunError&) {
  }
  return true;
}
