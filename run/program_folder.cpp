#include "run/program_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "fs/path_status.h"
#include "fs/program_file.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "package/make_book.h"

ProgramPlace findProgramPlace(const std::filesystem::path& program,
                              const std::filesystem::path& home) {
  const std::filesystem::path own = program.parent_path();
  const std::filesystem::path beside = own / kTemplateName;
  if (existsAt(beside)) return {own, beside, false};
  // An installed copy's own folder is the system's, and its template only ever in share/.
  const std::filesystem::path share = (own.parent_path() / "share" / "fobrent").lexically_normal();
  if (own.filename() == "bin" || isFolder(share))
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
  makeFolder(place.folder);
}
