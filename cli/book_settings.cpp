#include "cli/book_settings.h"

#include <cstdlib>
#include <sstream>

#include "cli/command_line.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"

namespace {

// Returns text without the blanks at its ends.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Far more than Qt ever writes for us; a larger file is read no further.
constexpr size_t kMostSettingsBytes = 1 << 20;

// Returns the settings file's text, or "" when there is none to read. Opened as every file the
// program reads: a FIFO or a device put there must not stop the start.
std::string settingsText(const std::filesystem::path& file) {
  try {
    InFile in(file);
    return in.isRegular() ? readUpTo(in, kMostSettingsBytes) : std::string();
  } catch (const RunError&) {
    return "";
  }
}

}  // namespace

std::filesystem::path settingsFile(const std::filesystem::path& home) {
  // As Qt takes it: only an absolute XDG_CONFIG_HOME counts.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path base =
      config != nullptr && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
  return base / "fobrent" / "fobrent.conf";
}

int64_t rememberedMaxJar(const std::filesystem::path& file) {
  const std::string setting = kMaxJarSetting;
  const std::string group = "[" + setting.substr(0, setting.find('/')) + "]";
  const std::string key = setting.substr(setting.find('/') + 1);
  std::istringstream in(settingsText(file));
  bool inGroup = false;
  for (std::string line; std::getline(in, line);) {
    line = trimmed(line);
    if (!line.empty() && line[0] == '[') {
      inGroup = line == group;
      continue;
    }
    const size_t equals = line.find('=');
    if (inGroup && equals != std::string::npos && trimmed(line.substr(0, equals)) == key)
      return parseJarSize(trimmed(line.substr(equals + 1)));
  }
  return 0;
}

std::string jarSizeSetting(int64_t bytes) {
  if (bytes > 0 && bytes % 1048576 == 0) return std::to_string(bytes / 1048576) + "M";
  if (bytes > 0 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + "K";
  return std::to_string(bytes);
}
