#include "source_check.h"

#include <sys/stat.h>

#include <cstdint>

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

bool isAnyOf(dev_t device, ino_t inode, const std::vector<std::filesystem::path>& names) {
  for (const std::filesystem::path& name : names) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) return true;
  }
  return false;
}
