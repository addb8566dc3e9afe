#pragma once

#include <cstddef>

// The window and its dialogs live in a module of their own, loaded only when they are asked
// for, so that the command line starts without Qt. This is all the two share.

// What the command line asked of the window.
struct WindowRequest {
  bool window;               // --window: the status window for the files given
  const char* const* files;  // the files given, bytes unchanged; none for the dialog
  size_t fileCount;
};

// The module's file name, beside the program or in the install's module folder.
inline constexpr char kWindowModuleName[] = "libfobrent_window.so";

// What follows any failure to open the window: the way round it.
inline constexpr char kNoWindowHint[] = "Без окна книги делает команда fobrent ФАЙЛ...\n";

// The module's one entry, by this name.
inline constexpr char kWindowEntryName[] = "fobrent_window_main";

// Runs the dialog, or the window's run of each file given; argv is the program's own. Returns
// the exit code.
extern "C" int fobrent_window_main(int argc, char** argv, const WindowRequest* request);
