#include "run/program_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "fs/program_file.h"
#include "fs/run_error.h"
#include "package/make_book.h"

namespace {

bool fileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool folderExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

ProgramPlace findProgramPlace(const std::filesystem::path& program,
                              const std::filesystem::path& home) {
  const std::filesystem::path own = program.parent_path();
  const std::filesystem::path beside = own / kTemplateName;
  if (fileExists(beside)) return {own, beside, false};
  // An installed copy's own folder is the system's, and its template only ever in share/.
  const std::filesystem::path share = (own.parent_path() / "share" / "fobrent").lexically_normal();
  if (own.filename() == "bin" || folderExists(share))
    return {home / "Fobrent", share / kTemplateName, true};
  return {own, beside, false};
}

ProgramPlace programPlace() { return findProgramPlace(programFile(), homeFolder()); }

std::filesystem::path homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

void prepareProgramPlace(const ProgramPlace& place) {
  if (!place.installed) return;
  if (place.folder.is_relative())
    throw RunError("FolderError", "Не найдена домашняя папка для папки Fobrent");
  if (::mkdir(place.folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw fileError("FolderError", "Не удалось создать папку", place.folder, errno);
}
