#include "program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "book_package.h"
#include "run_error.h"

namespace {

// With the error code overload a path that cannot be examined counts as absent instead of
// throwing.
bool fileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

ProgramPlace findProgramPlace(const std::filesystem::path& program,
                              const std::filesystem::path& home) {
  const std::filesystem::path own = program.parent_path();
  const std::filesystem::path beside = own / kTemplateName;
  const std::filesystem::path installed =
      (own.parent_path() / "share" / "fobrent" / kTemplateName).lexically_normal();
  if (!fileExists(beside) && fileExists(installed)) return {home / "Fobrent", installed, true};
  return {own, beside, false};
}

std::filesystem::path homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

void prepareProgramPlace(const ProgramPlace& place) {
  if (!place.installed) return;
  // Without a home the folder is just "Fobrent", which mkdir would create wherever the program was
  // started.
  if (place.folder.is_relative())
    throw RunError("FolderError", "Не найдена домашняя папка для папки Fobrent");
  if (::mkdir(place.folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw fileError("FolderError", "Не удалось создать папку", place.folder, errno);
}
