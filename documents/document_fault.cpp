#include "documents/document_fault.h"

std::string limitText(uint64_t bytes) {
  if (bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " МБ";
  return std::to_string(bytes) + " байт";
}
