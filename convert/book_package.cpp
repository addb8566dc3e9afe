#include "book_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "archiver.h"
#include "line_list.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"

std::string jarName(const std::string& book) { return book + ".jar"; }
std::string jadName(const std::string& book) { return book + ".jad"; }
std::string listName(const std::string& book) { return book + ".lst"; }
std::filesystem::path bookFolder(const std::string& book, const std::filesystem::path& out) {
  return out / book;
}
std::filesystem::path stagingFolder(const std::string& book, const std::filesystem::path& out) {
  return out / ("." + book + ".partial");
}

bool looksLikeStaging(const std::string& book) {
  static const std::string kSuffix = ".partial";
  return book.size() > kSuffix.size() + 1 && book[0] == '.' &&
         book.compare(book.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

namespace {

const char kSizeName[] = "size";

// Returns true when entry is the temporary libzip makes beside the jar at zip_close: "JAR.XXXXXX".
bool isArchiveTemporary(const std::string& entry, const std::string& jar) {
  if (entry.size() != jar.size() + 7 || entry.compare(0, jar.size() + 1, jar + ".") != 0)
    return false;
  for (size_t i = jar.size() + 1; i < entry.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Returns the temporaries a killed start may have left in the working folder for the book.
std::vector<std::filesystem::path> leftTemporaries(const std::string& book) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    bool left = isArchiveTemporary(entry, jarName(book));
    for (const std::string& name :
         {std::string(kSizeName), listName(book), jarName(book), jadName(book)})
      left = left || isTemporaryFor(entry, name);
    if (left) found.push_back(entry);
  }
  return found;
}

}  // namespace

int32_t lastChunkFor(int64_t size) {
  return size <= 0 ? 0 : static_cast<int32_t>((size - 1) / kChunkSize);
}

std::vector<std::filesystem::path> namesTheRunTouches(const std::string& book, int32_t lastChunk,
                                                      const std::filesystem::path& out) {
  std::vector<std::filesystem::path> names;
  for (int32_t j = 0; j <= lastChunk; ++j) names.push_back(chunkName(j));
  for (const std::string& name : {std::string(kSizeName), listName(book), jarName(book),
                                  jadName(book), std::string(kTemplateName)})
    names.push_back(name);
  for (const std::filesystem::path& left : leftTemporaries(book)) names.push_back(left);
  std::filesystem::path staging = stagingFolder(book, out);
  names.push_back(staging);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(staging, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    names.push_back(it->path());
  return names;
}

void copyTemplate(const std::string& book, const std::filesystem::path& templateFile) {
  copyFileAtomically(templateFile, jarName(book));
}

std::vector<std::string> listLines(int32_t lastChunk) {
  std::vector<std::string> lines;
  for (int32_t j = 0; j <= lastChunk; ++j) lines.push_back(chunkName(j));
  lines.push_back("size");
  return lines;
}

void writeListFile(const std::string& book, int32_t lastChunk) {
  saveLineList(listName(book), listLines(lastChunk));
}

void createFolders(const std::string& book, bool* madeOut, const std::filesystem::path& out) {
  // "out" usually exists from an earlier book.
  if (::mkdir(out.c_str(), 0777) == 0) {
    if (madeOut != nullptr) *madeOut = true;
  } else if (errno != EEXIST) {
    throw fileError("FolderError", "Не удалось создать папку", out, errno);
  }
  std::filesystem::path staging = stagingFolder(book, out);
  // We hold the folder's lock, so a staging folder here was left by a killed start.
  std::error_code ec;
  std::filesystem::remove_all(staging, ec);
  if (ec) throw fileError("FolderError", "Не удалось удалить папку", staging, ec.value());
  if (::mkdir(staging.c_str(), 0777) != 0)
    throw fileError("FolderError", "Не удалось создать папку", staging, errno);
}

void buildArchive(const std::string& book, int level) {
  addListedFiles(jarName(book), listName(book), book, availableCores(), level);
}

std::string descriptorText(const std::string& book, int32_t jarSize) {
  return "MIDlet-1: Fobrent, Fobrent.png, Fobrent\n"
         "MIDlet-Jar-Size: " +
         std::to_string(jarSize) +
         "\n"
         "MIDlet-Jar-URL: " +
         jarName(book) +
         "\n"
         "MIDlet-Name: " +
         book +
         "\n"
         "MIDlet-Vendor: Zorq\n"
         "MIDlet-Version: 2.1\n";
}

void writeDescriptor(const std::string& book, const FileSystemObject& fso) {
  int64_t size = fso.GetFile(jarName(book)).size();
  if (size > INT32_MAX)
    throw fileError("FileSystemError", "Архив слишком велик", jarName(book), EFBIG);
  // The whole text is one line of a line list, so it ends with LF CR LF.
  saveLineList(jadName(book), {descriptorText(book, static_cast<int32_t>(size))});
}

bool placeBook(const std::string& book, const std::filesystem::path& out) {
  std::filesystem::path staging = stagingFolder(book, out);
  moveFile(jadName(book), staging / jadName(book));
  moveFile(jarName(book), staging / jarName(book));
  // libzip renames its temporary into place unsynced; a power loss must not leave a torn jar.
  syncToDisk(staging / jadName(book));
  syncToDisk(staging / jarName(book));
  syncToDisk(staging);
  if (!moveFolderIfAbsent(staging, bookFolder(book, out))) return false;
  // The book is whole and in place by now; a late flush failure of "out" must not undo it.
  try {
    syncToDisk(out);
  } catch (const RunError&) {
  }
  return true;
}

void removeTemporaries(const std::string& book, int32_t lastChunk) {
  for (int32_t j = 0; j <= lastChunk; ++j) removeFile(chunkName(j));
  removeFile(listName(book));
  removeFile(kSizeName);
  for (const std::filesystem::path& left : leftTemporaries(book)) removeFile(left);
}

void discardBook(const std::string& book, int32_t lastChunk, bool madeOut,
                 const std::filesystem::path& out) {
  removeTemporaries(book, lastChunk);
  removeFile(jarName(book));
  removeFile(jadName(book));
  std::error_code ec;
  std::filesystem::remove_all(stagingFolder(book, out), ec);
  if (madeOut) ::rmdir(out.c_str());
}
