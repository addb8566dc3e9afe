#pragma once

#include <filesystem>
#include <string>

// The program's modules lie beside it (the build tree, a program folder), else in the install's
// module folder (../lib/<arch>/fobrent/) from it; never in the current folder or the library
// search path, where anyone may put a file of that name.

// Returns where the module file name of the program at self lies.
std::filesystem::path modulePath(const std::filesystem::path& self, const std::string& name);

// A module's entry once loaded; or the file tried and why it could not be loaded.
struct ModuleEntry {
  void* entry = nullptr;
  std::string path;
  std::string why;  // in Russian, after the path
  int err = 0;      // the errno when there is no file to load
};

// Loads the module file name of the running program and finds its entry by name. It is never
// unloaded: its threads and exit handlers may still run its code at exit.
ModuleEntry loadModuleEntry(const std::string& name, const char* entry);
