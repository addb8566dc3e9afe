#include "fs/source_check.h"

#include <cstdint>
#include <string>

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
