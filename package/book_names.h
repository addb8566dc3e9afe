#pragma once

#include <filesystem>
#include <string>

#include "fs/book_placement.h"

// The template archive beside the program; every book starts from a copy of it.
inline constexpr char kTemplateName[] = "Fobrent.jar";
// The folder that collects the book folders, unless the caller names another.
inline constexpr char kOutFolder[] = "out";
// The entry that gives each chunk's length.
inline constexpr char kSizeName[] = "size";

// The names one book is made under, all formed once from the book's name.
struct BookNames {
  std::string book;              // the source's file name, extension kept
  std::string suite;             // MIDlet-Name in jad and manifest: the book's name in UTF-8
  std::string jar;               // BOOK.jar: the archive
  std::string jad;               // BOOK.jad: the descriptor
  std::filesystem::path out;     // the folder of books: "out" or one the caller chose
  std::filesystem::path folder;  // out/BOOK: the finished book
};

// Returns the names of the book called book, whose folder goes into out.
BookNames bookNamesOf(const std::string& book, const std::filesystem::path& out = kOutFolder);

// Returns where the book of names goes.
BookPlace placeOf(const BookNames& names);
