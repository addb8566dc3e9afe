#include "fs/absolute_path.h"

#include <system_error>

std::filesystem::path absolutePath(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full;
}
