#include "source_check.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <unordered_set>

bool hasControlCharacter(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool tooLargeForBook(int64_t size) { return size > INT32_MAX; }

bool sizeUnknown(InFile& file) {
  char byte = 0;
  return file.size() == 0 && file.read(&byte, 1) != 0;
}

namespace {

// Returns the names in the working folder: one listing instead of a look at each of thousands
// of chunk names, most of which are not there.
std::unordered_set<std::string> namesHere() {
  std::unordered_set<std::string> here;
  if (DIR* dir = ::opendir(".")) {
    while (const dirent* entry = ::readdir(dir)) here.insert(entry->d_name);
    ::closedir(dir);
  }
  return here;
}

bool isDecimal(const std::filesystem::path& name) {
  const std::string& text = name.native();
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool isAnyOf(dev_t device, ino_t inode, const std::vector<std::filesystem::path>& names) {
  std::unordered_set<std::string> here = namesHere();
  for (const std::filesystem::path& name : names) {
    // Digits have no case, so even a case-insensitive disk lists a chunk under its own name.
    if (isDecimal(name) && !here.empty() && here.count(name.string()) == 0) continue;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) return true;
  }
  return false;
}
