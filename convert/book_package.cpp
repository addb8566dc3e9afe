#include "book_package.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>

#include "archiver.h"
#include "line_list.h"
#include "manifest.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"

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

// Moves what stood at the book folder, now at staged in the work folder, back out of it: to
// the book folder if it is free again, else beside it under a free name, never to go with the
// work folder. Throws RunError("FileMoveError") when it could not go back to its place.
void giveBack(const BookNames& names, const std::filesystem::path& staged) {
  try {
    const FolderExchange back = exchangeFolders(staged, names.folder);
    if (back == FolderExchange::kExchanged) return;
    if (back == FolderExchange::kAbsent &&
        moveFolderIfAbsent(staged, names.folder) == FolderMove::kMoved)
      return;
  } catch (const RunError&) {
    // Still at staged: set aside below.
  }
  // A folder of its own beside the book folder is free by making.
  std::string aside = names.folder.string() + ".XXXXXX";
  if (::mkdtemp(aside.data()) == nullptr)
    throw fileError("FileMoveError", "Не удалось создать папку", aside, errno);
  const std::filesystem::path kept = std::filesystem::path(aside) / names.folder.filename();
  moveFolderIfAbsent(staged, kept);
  throw RunError("FileMoveError", "Папка " + quotedPath(names.folder) +
                                      " сменилась во время работы; то, что в ней было, теперь в " +
                                      quotedPath(kept));
}

// Puts staged at the book folder: renamed there when nothing stands there, or with replace
// exchanged with the book that stands there, which then lies at staged, to go with its work
// folder.
FolderMove putInPlace(const BookNames& names, const std::filesystem::path& staged, bool replace) {
  if (replace) {
    switch (exchangeFolders(staged, names.folder)) {
      case FolderExchange::kExchanged:
        // What stood there was looked at before the book was made: only a book may go now.
        if (holdsOnlyBook(names, staged)) return FolderMove::kMoved;
        // Theirs goes back; were the new book taken away meanwhile, to a name that is free.
        giveBack(names, staged);
        return FolderMove::kTaken;
      case FolderExchange::kOtherDisk:
        return FolderMove::kOtherDisk;
      case FolderExchange::kAbsent:
        break;
    }
  }
  return moveFolderIfAbsent(staged, names.folder);
}

}  // namespace

bool holdsOnlyBook(const BookNames& names, const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  bool book = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    book = (name == names.jar || name == names.jad) &&
           ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    if (!book) break;
  }
  ::closedir(dir);
  return book;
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
  // The chunk files are written by the pool's threads, many at once. One thread more than
  // cores: the caller's also reads the book, and a thread woken while the others run often
  // waits for a core that is busy, the last one idle meanwhile.
  return std::make_unique<Archiver>(templateJar, work.file(names.jar),
                                    listLines(chunks.lastChunk(), withContents), names.suite,
                                    threads == 0 ? availableCores() + 1 : threads, level, &chunks);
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

bool placeBook(const BookNames& names, const WorkFolder& work, bool replace) {
  const bool sameDisk = maybeSameDisk(work.path(), names.out);
  stage(names, work, sameDisk);
  return placeStaged(names, work, replace, sameDisk);
}

bool placeStaged(const BookNames& names, const WorkFolder& work, bool replace, bool sameDisk) {
  FolderMove moved = sameDisk ? putInPlace(names, work.staging(), replace) : FolderMove::kOtherDisk;
  if (moved == FolderMove::kOtherDisk) {
    // A card or a stick: the copy is made whole over there, then renamed in one step as well.
    WorkFolder there(names.out);
    copyStaged(work, there);
    moved = putInPlace(names, there.staging(), replace);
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
