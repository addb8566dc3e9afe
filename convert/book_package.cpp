#include "book_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "archiver.h"
#include "chunk_removal.h"
#include "leftovers.h"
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

void copyTemplate(const BookNames& names, const TemplateJar& templateJar) {
  writeFileAtomically(names.jar, templateJar.bytes);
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
                                       const TemplateJar& templateJar, int level) {
  return std::make_unique<Archiver>(templateJar, names.jar, listLines(lastChunk), names.suite,
                                    availableCores(), level);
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

void writeDescriptor(const BookNames& names, const FileSystemObject& fso,
                     const SuiteIdentity& identity) {
  int64_t size = fso.GetFile(names.jar).size();
  if (size > INT32_MAX) throw fileError("FileSystemError", "Архив слишком велик", names.jar, EFBIG);
  // The whole text is one line of a line list, so it ends with LF CR LF.
  saveLineList(names.jad, {descriptorText(names, static_cast<int32_t>(size), identity)});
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
  // Every chunk is gone before the list that names them.
  removeChunkFiles(lastChunk);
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
