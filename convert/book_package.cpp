#include "book_package.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "archiver.h"
#include "line_list.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"

std::string jarName(const std::string& book) { return book + ".jar"; }
std::string jadName(const std::string& book) { return book + ".jad"; }
std::string listName(const std::string& book) { return book + ".lst"; }
std::filesystem::path bookFolder(const std::string& book) {
  return std::filesystem::path(kOutFolder) / book;
}

void copyTemplate(const std::string& book) { copyFileAtomically(kTemplateName, jarName(book)); }

std::vector<std::string> listLines(int32_t lastChunk) {
  std::vector<std::string> lines;
  for (int32_t j = 0; j <= lastChunk; ++j) lines.push_back(chunkName(j));
  lines.push_back("size");
  return lines;
}

void writeListFile(const std::string& book, int32_t lastChunk) {
  saveLineList(listName(book), listLines(lastChunk));
}

void createFolders(const std::string& book) {
  // "out" usually exists from an earlier book.
  if (::mkdir(kOutFolder, 0777) != 0 && errno != EEXIST)
    throw fileError("FolderError", "Не удалось создать папку", kOutFolder, errno);
  if (::mkdir(bookFolder(book).c_str(), 0777) != 0)
    throw fileError("FolderError", "Не удалось создать папку", bookFolder(book), errno);
}

void buildArchive(const std::string& book) { addListedFiles(jarName(book), listName(book), book); }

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

void placeBook(const std::string& book) {
  moveFile(jadName(book), bookFolder(book) / jadName(book));
  moveFile(jarName(book), bookFolder(book) / jarName(book));
}

void removeTemporaries(const std::string& book, int32_t lastChunk) {
  for (int32_t j = 0; j <= lastChunk; ++j) removeFile(chunkName(j));
  removeFile(listName(book));
  removeFile("size");
}
