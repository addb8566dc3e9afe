#include "program/window_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fs/program_file.h"
#include "fs/run_error.h"

namespace {

// Tells why the window could not start, the way the missing screen is told.
int failToLoad(const WindowRequest& request, const std::string& path, const std::string& why) {
  std::fprintf(stderr, "fobrent: %sне удалось загрузить окно: «%s»: %s\n",
               request.window ? "--window: " : "", path.c_str(), why.c_str());
  std::fputs(kNoWindowHint, stderr);
  return 1;
}

// Returns why the loader refused the module at path, in its own words after ours: they name
// the path first, which the message has named already.
std::string loaderReason(const std::string& path) {
  const char* said = dlerror();
  std::string why = said != nullptr ? said : "";
  if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
  return "модуль не загружается (" + why + ")";
}

}  // namespace

std::filesystem::path windowModulePath(const std::filesystem::path& self) {
  const std::filesystem::path folder = self.parent_path();
  std::filesystem::path beside = folder / kWindowModuleName;
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  return folder.parent_path() / FOBRENT_MODULE_DIR / kWindowModuleName;
}

int runWindowModule(int argc, char** argv, const WindowRequest& request) {
  const std::filesystem::path self = programFile();
  // With no file of its own to start from, any relative path would be the current folder's.
  if (self.empty()) return failToLoad(request, "/proc/self/exe", "не читается");
  const std::string path = windowModulePath(self).string();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failToLoad(request, path, systemReason(errno));
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return failToLoad(request, path, loaderReason(path));
  using Entry = int (*)(int, char**, const WindowRequest*);
  auto entry = reinterpret_cast<Entry>(dlsym(module, kWindowEntryName));
  if (!entry)
    return failToLoad(request, path, std::string("в модуле нет входа ") + kWindowEntryName);
  // Never unloaded: Qt's threads and exit handlers may still run its code at exit.
  return entry(argc, argv, &request);
}
