#include "package/line_list.h"

#include "fs/safe_file.h"

std::string lineListText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void saveLineList(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  writeNewFile(path, lineListText(lines));
}
