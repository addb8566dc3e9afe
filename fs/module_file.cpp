#include "fs/module_file.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

#include "fs/path_status.h"
#include "fs/program_file.h"
#include "fs/run_error.h"

namespace {

// Returns why the loader refused the module at path, in its own words after ours: they name
// the path first, which the message has named already.
std::string loaderReason(const std::string& path) {
  const char* said = dlerror();
  std::string why = said != nullptr ? said : "";
  if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
  return "модуль не загружается (" + why + ")";
}

}  // namespace

std::filesystem::path modulePath(const std::filesystem::path& self, const std::string& name) {
  const std::filesystem::path folder = self.parent_path();
  std::filesystem::path beside = folder / name;
  if (existsAt(beside)) return beside;
  return folder.parent_path() / FOBRENT_MODULE_DIR / name;
}

ModuleEntry loadModuleEntry(const std::string& name, const char* entry) {
  const std::filesystem::path self = programFile();
  // With no file of its own to start from, any relative path would be the current folder's.
  if (self.empty()) return {nullptr, "/proc/self/exe", "не читается", 0};
  const std::string path = modulePath(self, name).string();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {nullptr, path, systemReason(errno), errno};
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return {nullptr, path, loaderReason(path), 0};
  void* found = dlsym(module, entry);
  if (!found) return {nullptr, path, std::string("в модуле нет входа ") + entry, 0};
  return {found, path, {}, 0};
}
