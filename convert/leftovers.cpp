#include "leftovers.h"

#include <sys/stat.h>

#include <cctype>

#include "book_package.h"
#include "run_error.h"
#include "safe_file.h"
#include "splitter.h"

namespace {

// The longest list file a book under 2 GiB has: 139811 chunk names and "size".
constexpr int64_t kMaxListBytes = 2 << 20;

// Returns true when entry is the temporary the archiver makes beside the jar: "JAR.XXXXXX".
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

// Returns true when the regular file at path could be a chunk file: no longer than a chunk. A
// user's own file of that name, a book called "2019" say, is longer and stays.
bool couldBeChunk(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kChunkSize;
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

std::vector<std::filesystem::path> leftTemporaries(const BookNames& names) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (isTemporaryOf(entry, names)) found.push_back(entry);
  }
  return found;
}

void sweepLeftovers(const std::filesystem::path& out, const std::filesystem::path& templateFile,
                    dev_t device, ino_t inode) {
  std::vector<std::string> entries = entriesOf(".");
  for (const std::string& entry : entries) {
    bool left = (isChunkName(entry) && couldBeChunk(entry)) || entry == kSizeName ||
                isTemporaryFor(entry, kSizeName) || isTemporaryOfSomeBook(entry);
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
