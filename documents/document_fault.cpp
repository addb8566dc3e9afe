#include "documents/document_fault.h"

#include "fs/safe_file.h"

std::string readUpTo(const InFile& in, size_t n) {
  std::string bytes(n, '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t more = in.readAt(static_cast<off_t>(got), bytes.data() + got, bytes.size() - got);
    if (more == 0) break;
    got += more;
  }
  bytes.resize(got);
  return bytes;
}

std::string limitText(uint64_t bytes) {
  if (bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " МБ";
  return std::to_string(bytes) + " байт";
}
