#pragma once

#include <filesystem>
#include <string>

#include "fs/work_folder.h"

class ThreadPool;

// Where a book goes: its folder inside the folder of books, and the names of its jar and
// descriptor, which tell a book folder that may be replaced.
struct BookPlace {
  std::filesystem::path out;     // the folder of books
  std::filesystem::path folder;  // the book's folder in it
  std::string jar;
  std::string jad;
};

// Creates the folder of books unless it exists. Returns true when it was made here. Throws
// RunError("FolderError").
bool createOutFolder(const BookPlace& place);

// Returns true when folder is a real folder, no link, that holds nothing but the book's BOOK.jar
// and BOOK.jad, or its volumes' BOOK.N.jar and BOOK.N.jad, as regular files: a book that may be
// replaced.
bool holdsOnlyBook(const BookPlace& place, const std::filesystem::path& folder);

// Flushes work's staging folder to the disk with every file it holds, the jars on a thread of
// pool beside the descriptors, and renames it to the book folder, never over anything that
// stands there. On another file system the files are copied first into a work folder of its
// own inside the folder of books, flushed there. With replace, a book folder that stands there
// (holdsOnlyBook) is exchanged with the staging folder in one step instead (moved into the work
// folder first where the file system cannot exchange), and goes with the work folder; anything
// else found there then goes back, or beside the book folder.
// Returns false, placing nothing, when a book folder, or with replace anything but a book,
// appeared meanwhile. Throws RunError("FileMoveError"/"FileWriteError").
bool placeBook(const BookPlace& place, WorkFolder& work, ThreadPool& pool, bool replace = false);
