#include "program/window_loader.h"

#include <cstdio>
#include <string>

#include "fs/module_file.h"

namespace {

// Tells why the window could not start, the way the missing screen is told.
int failToLoad(const WindowRequest& request, const std::string& path, const std::string& why) {
  std::fprintf(stderr, "fobrent: %sне удалось загрузить окно: «%s»: %s\n",
               request.window ? "--window: " : "", path.c_str(), why.c_str());
  std::fputs(kNoWindowHint, stderr);
  return 1;
}

}  // namespace

int runWindowModule(int argc, char** argv, const WindowRequest& request) {
  const ModuleEntry module = loadModuleEntry(kWindowModuleName, kWindowEntryName);
  if (module.entry == nullptr) return failToLoad(request, module.path, module.why);
  using Entry = int (*)(int, char**, const WindowRequest*);
  return reinterpret_cast<Entry>(module.entry)(argc, argv, &request);
}
