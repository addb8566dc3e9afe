#include "run/book_folder.h"

std::filesystem::path bookFolderOf(const RunState& state) {
  return (state.programFolder / state.names.folder).lexically_normal();
}

std::string shownFolder(const std::filesystem::path& folder, const std::filesystem::path& home) {
  std::string shown = folder.lexically_normal().string();
  if (shown.empty() || shown.back() != '/') shown += '/';
  std::string root = home.lexically_normal().string();
  if (!root.empty() && root.back() != '/') root += '/';
  // A home of "/" would turn every folder into one under "~".
  if (root.size() > 1 && shown.starts_with(root)) shown = "~" + shown.substr(root.size() - 1);
  return shown;
}

std::string shownFile(const std::filesystem::path& path, const std::filesystem::path& home) {
  std::string shown = shownFolder(path, home);
  if (shown.size() > 1) shown.pop_back();
  return shown;
}
