#include "book_package.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "archiver.h"
#include "line_list.h"
#include "manifest.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"

bool looksLikeStaging(const std::string& book) {
  static const std::string kSuffix = ".partial";
  return book.size() > kSuffix.size() + 1 && book[0] == '.' &&
         book.compare(book.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

namespace {

// The longest list file a book under 2 GiB has: 139811 chunk names and "size".
constexpr int64_t kMaxListBytes = 2 << 20;

// Returns true when entry is the temporary libzip makes beside the jar at zip_close: "JAR.XXXXXX".
bool isArchiveTemporary(const std::string& entry, const std::string& jar) {
  if (entry.size() != jar.size() + 7 || entry.compare(0, jar.size() + 1, jar + ".") != 0)
    return false;
  for (size_t i = jar.size() + 1; i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Returns true when entry is one of the temporaries a start for the book leaves when killed.
bool isTemporaryOf(const std::string& entry, const BookNames& names) {
  bool left = isArchiveTemporary(entry, names.jar);
  for (const std::string& name : {std::string(kSizeName), names.list, names.jar, names.jad})
    left = left || isTemporaryFor(entry, name);
  return left;
}

// Returns the temporaries a killed start may have left in the working folder for the book.
std::vector<std::filesystem::path> leftTemporaries(const BookNames& names) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (isTemporaryOf(entry, names)) found.push_back(entry);
  }
  return found;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns true when entry is a temporary of some book's list, jar or descriptor: ".X.lst.XXXXXX"
// and the like, never put in place, or "X.jar.XXXXXX", an archive never finished. A start killed
// while cutting leaves these without a list beside them.
bool isTemporaryOfSomeBook(const std::string& entry) {
  if (entry.size() < 12) return false;
  std::string name = entry.substr(0, entry.size() - 7);
  if (endsWith(name, ".jar") && isArchiveTemporary(entry, name)) return true;
  return entry[0] == '.' &&
         (endsWith(name, ".lst") || endsWith(name, ".jar") || endsWith(name, ".jad")) &&
         isTemporaryFor(entry, name.substr(1));
}

// Returns true when name is a chunk file's: a decimal number without leading zeros.
bool isChunkName(const std::string& name) {
  return !name.empty() && name.size() <= 10 &&
         name.find_first_not_of("0123456789") == std::string::npos &&
         (name.size() == 1 || name[0] != '0');
}

// Returns true when the regular file at path holds exactly what a list file holds.
bool holdsAList(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxListBytes)
    return false;
  std::string text;
  try {
    text = readWholeFile(path);
  } catch (const RunError&) {
    return false;
  }
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines.size() >= 2 && lines == listLines(static_cast<int32_t>(lines.size() - 2));
}

// Removes what lies at name unless it is the file (device, inode) or a folder.
void removeUnless(const std::filesystem::path& name, dev_t device, ino_t inode) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
  if (st.st_dev == device && st.st_ino == inode) return;
  removeFile(name);
}

// Returns true when the file (device, inode) lies somewhere under folder.
bool holdsFile(const std::filesystem::path& folder, dev_t device, ino_t inode) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
      return true;
  }
  return false;
}

void sweepStagingFolders(const std::filesystem::path& out, dev_t device, ino_t inode) {
  std::error_code ec;
  if (!std::filesystem::is_directory(out, ec)) return;
  for (std::filesystem::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
    if (!looksLikeStaging(it->path().filename().string())) continue;
    if (holdsFile(it->path(), device, inode)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

// Returns the folder's entries, read before any of them is removed.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path().filename().string());
  return entries;
}

}  // namespace

int32_t lastChunkFor(int64_t size) {
  return size <= 0 ? 0 : static_cast<int32_t>((size - 1) / kChunkSize);
}

std::vector<std::filesystem::path> namesTheRunTouches(const BookNames& names, int32_t lastChunk) {
  std::vector<std::filesystem::path> touched;
  for (int32_t j = 0; j <= lastChunk; ++j) touched.push_back(chunkName(j));
  for (const std::string& name :
       {std::string(kSizeName), names.list, names.jar, names.jad, std::string(kTemplateName)})
    touched.push_back(name);
  for (const std::filesystem::path& left : leftTemporaries(names)) touched.push_back(left);
  touched.push_back(names.staging);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(names.staging, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    touched.push_back(it->path());
  return touched;
}

void sweepLeftovers(const std::filesystem::path& out, const std::filesystem::path& templateFile,
                    dev_t device, ino_t inode) {
  std::vector<std::string> entries = entriesOf(".");
  for (const std::string& entry : entries) {
    bool left = isChunkName(entry) || entry == kSizeName || isTemporaryFor(entry, kSizeName) ||
                isTemporaryOfSomeBook(entry);
    if (left) removeUnless(entry, device, inode);
  }
  for (const std::string& entry : entries) {
    if (!endsWith(entry, ".lst") || !holdsAList(entry)) continue;
    BookNames names = bookNamesOf(entry.substr(0, entry.size() - 4), out);
    // A list planted as "Fobrent.lst" must not take the template with it.
    if (meetsProgramFiles(names, 0, templateFile)) continue;
    removeUnless(names.list, device, inode);
    removeUnless(names.jar, device, inode);
    removeUnless(names.jad, device, inode);
    for (const std::string& other : entries)
      if (isTemporaryOf(other, names)) removeUnless(other, device, inode);
  }
  sweepStagingFolders(out, device, inode);
}

void copyTemplate(const BookNames& names, const std::filesystem::path& templateFile) {
  copyFileAtomically(templateFile, names.jar);
  // Checked here, under its own name: a broken template would otherwise surface while packing,
  // reported under the copy's name.
  int code = 0;
  zip_t* za = zip_open(templateFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (za != nullptr) return zip_discard(za);
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string reason = zip_error_strerror(&error);
  int err = zip_error_code_system(&error);
  zip_error_fini(&error);
  throw RunError("FileCopyError", "Шаблон " + quotedPath(templateFile) + " повреждён: " + reason,
                 err);
}

std::vector<std::string> listLines(int32_t lastChunk) {
  std::vector<std::string> lines;
  for (int32_t j = 0; j <= lastChunk; ++j) lines.push_back(chunkName(j));
  lines.push_back(kSizeName);
  return lines;
}

void writeListFile(const BookNames& names, int32_t lastChunk) {
  saveLineList(names.list, listLines(lastChunk));
}

bool createFolders(const BookNames& names) {
  bool madeOut = false;
  // "out" usually exists from an earlier book.
  if (::mkdir(names.out.c_str(), 0777) == 0) {
    madeOut = true;
  } else if (errno != EEXIST) {
    throw fileError("FolderError", "Не удалось создать папку", names.out, errno);
  } else if (std::error_code ec; !std::filesystem::is_directory(names.out, ec)) {
    throw RunError(
        "FolderError",
        "Папка для книг " + quotedPath(names.out) + " занята файлом: " + systemReason(ENOTDIR),
        ENOTDIR);
  }
  // We hold the folder's lock, so a staging folder here was left by a killed start.
  std::error_code ec;
  std::filesystem::remove_all(names.staging, ec);
  if (ec) throw fileError("FolderError", "Не удалось удалить папку", names.staging, ec.value());
  if (::mkdir(names.staging.c_str(), 0777) != 0)
    throw fileError("FolderError", "Не удалось создать папку", names.staging, errno);
  return madeOut;
}

std::unique_ptr<Archiver> startArchive(const BookNames& names, int32_t lastChunk,
                                       const std::filesystem::path& templateFile, int level) {
  return std::make_unique<Archiver>(templateFile, names.jar, listLines(lastChunk), names.book,
                                    availableCores(), level);
}

void buildArchive(Archiver& archive, const SplitResult& split) {
  // The size file's bytes as written, without reading them back.
  std::string size = sizeFileText(split);
  archive.takeChunk(split.lastChunk + 1, size.data(), size.size());
  archive.finish();
}

std::string descriptorText(const BookNames& names, int32_t jarSize) {
  return "MIDlet-1: Fobrent, Fobrent.png, Fobrent\n"
         "MIDlet-Jar-Size: " +
         std::to_string(jarSize) +
         "\n"
         "MIDlet-Jar-URL: " +
         jarUrl(names.jar) +
         "\n"
         "MIDlet-Name: " +
         names.book +
         "\n"
         "MIDlet-Vendor: Zorq\n"
         "MIDlet-Version: 2.1\n";
}

void writeDescriptor(const BookNames& names, const FileSystemObject& fso) {
  int64_t size = fso.GetFile(names.jar).size();
  if (size > INT32_MAX) throw fileError("FileSystemError", "Архив слишком велик", names.jar, EFBIG);
  // The whole text is one line of a line list, so it ends with LF CR LF.
  saveLineList(names.jad, {descriptorText(names, static_cast<int32_t>(size))});
}

bool placeBook(const BookNames& names) {
  moveFile(names.jad, names.staging / names.jad);
  moveFile(names.jar, names.staging / names.jar);
  // libzip renames its temporary into place unsynced; a power loss must not leave a torn jar.
  syncToDisk(names.staging / names.jad);
  syncToDisk(names.staging / names.jar);
  syncToDisk(names.staging);
  if (!moveFolderIfAbsent(names.staging, names.folder)) return false;
  // The book is whole and in place by now; a late flush failure of "out" must not undo it.
  try {
    syncToDisk(names.out);
  } catch (const RunError&) {
  }
  return true;
}

void removeTemporaries(const BookNames& names, int32_t lastChunk) {
  for (int32_t j = 0; j <= lastChunk; ++j) removeFile(chunkName(j));
  removeFile(names.list);
  removeFile(kSizeName);
  for (const std::filesystem::path& left : leftTemporaries(names)) removeFile(left);
}

void discardBook(const BookNames& names, int32_t lastChunk, bool madeOut) {
  removeTemporaries(names, lastChunk);
  removeFile(names.jar);
  removeFile(names.jad);
  std::error_code ec;
  std::filesystem::remove_all(names.staging, ec);
  if (madeOut) ::rmdir(names.out.c_str());
}
