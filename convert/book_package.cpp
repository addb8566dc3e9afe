#include "book_package.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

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
  syncToDisk(staging / names.jad);
  syncToDisk(staging / names.jar);
  syncToDisk(staging);
}

// Copies the staged book from work into a staging folder of there, flushed to the disk.
void copyStaged(const BookNames& names, const WorkFolder& work, const WorkFolder& there) {
  createStaging(there);
  for (const std::string& name : {names.jad, names.jar})
    copyToNewFile(work.staging() / name, there.staging() / name);
  syncToDisk(there.staging());
}

}  // namespace

int32_t lastChunkFor(int64_t size) {
  return size <= 0 ? 0 : static_cast<int32_t>((size - 1) / kChunkSize);
}

void copyTemplate(const BookNames& names, const WorkFolder& work, const TemplateJar& templateJar) {
  writeNewFile(work.file(names.jar), templateJar.bytes);
}

std::vector<std::string> listLines(int32_t lastChunk) {
  std::vector<std::string> lines;
  for (int32_t j = 0; j <= lastChunk; ++j) lines.push_back(chunkName(j));
  lines.push_back(kSizeName);
  return lines;
}

void writeListFile(const BookNames& names, const WorkFolder& work, int32_t lastChunk) {
  saveLineList(work.file(names.list), listLines(lastChunk));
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
                                       int32_t lastChunk, const TemplateJar& templateJar,
                                       int level) {
  // The chunk files are written by the deflating threads, many at once.
  return std::make_unique<Archiver>(templateJar, work.file(names.jar), listLines(lastChunk),
                                    names.suite, availableCores(), level, work.path(),
                                    static_cast<size_t>(lastChunk) + 1);
}

void buildArchive(Archiver& archive, const SplitResult& split) {
  // The size file's bytes as written, without reading them back.
  std::string size = sizeFileText(split);
  archive.takeChunk(split.lastChunk + 1, size.data(), size.size());
  archive.finish();
}

std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity) {
  // The suite's own attributes as its manifest has them: a phone refuses a jad that differs.
  return "MIDlet-1: " + identity.midlet + "\nMIDlet-Jar-Size: " + std::to_string(jarSize) +
         "\nMIDlet-Jar-URL: " + jarUrl(names.jar) + "\nMIDlet-Name: " + names.suite +
         "\nMIDlet-Vendor: " + identity.vendor + "\nMIDlet-Version: " + identity.version + "\n";
}

void writeDescriptor(const BookNames& names, const WorkFolder& work, const FileSystemObject& fso,
                     const SuiteIdentity& identity) {
  const std::filesystem::path jar = work.file(names.jar);
  int64_t size = fso.GetFile(jar).size();
  if (size > INT32_MAX) throw fileError("FileSystemError", "Архив слишком велик", jar, EFBIG);
  // The whole text is one line of a line list, so it ends with LF CR LF.
  saveLineList(work.file(names.jad), {descriptorText(names, static_cast<int32_t>(size), identity)});
}

bool placeBook(const BookNames& names, const WorkFolder& work) {
  const bool sameDisk = maybeSameDisk(work.path(), names.out);
  stage(names, work, sameDisk);
  FolderMove moved =
      sameDisk ? moveFolderIfAbsent(work.staging(), names.folder) : FolderMove::kOtherDisk;
  if (moved == FolderMove::kOtherDisk) {
    // A card or a stick: the copy is made whole over there, then renamed in one step as well.
    WorkFolder there(names.out);
    copyStaged(names, work, there);
    moved = moveFolderIfAbsent(there.staging(), names.folder);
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
