#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The program's settings, which the window writes through Qt and the command line reads without
// it: ~/.config/fobrent/fobrent.conf ($XDG_CONFIG_HOME/fobrent/ where that is set).

// Returns the settings file of the user whose home folder is home.
std::filesystem::path settingsFile(const std::filesystem::path& home);

// The setting of the largest jar of a book in volumes, as QSettings names it; its value is a
// size such as "300K" or "1M".
inline constexpr char kMaxJarSetting[] = "book/maxJar";

// Returns the largest jar that file says books are made in volumes of; 0 for one jar, also when
// the file or the setting is missing or no size.
int64_t rememberedMaxJar(const std::filesystem::path& file);

// Returns bytes as the setting writes them: "300K", "1M", or plain bytes.
std::string jarSizeSetting(int64_t bytes);

// The sizes the final box offers for volumes: 300 KB, 1 MB, 2 MB.
inline constexpr int64_t kVolumeSizes[] = {300 * 1024, 1048576, 2 * 1048576};
