#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "deflate_pool.h"
#include "file_system_object.h"

// The template archive beside the program; every book starts from a copy of it.
inline constexpr char kTemplateName[] = "Fobrent.jar";
// The folder that collects the book folders, unless the caller names another (the functions
// below take it as their last argument).
inline constexpr char kOutFolder[] = "out";

// Returns BOOK + ".jar", ".jad" or ".lst": the names the package is made under.
std::string jarName(const std::string& book);
std::string jadName(const std::string& book);
std::string listName(const std::string& book);
// Returns "out/BOOK": the folder that holds the finished book.
std::filesystem::path bookFolder(const std::string& book,
                                 const std::filesystem::path& out = kOutFolder);
// Returns "out/.BOOK.partial": where the book is assembled before it appears as a whole.
std::filesystem::path stagingFolder(const std::string& book,
                                    const std::filesystem::path& out = kOutFolder);
// Returns true when a book of this name would live where another book is staged, and so be
// swept away as a leftover: ".X.partial".
bool looksLikeStaging(const std::string& book);

// Returns the index of the last chunk file a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Returns every name in the working folder the run may write or delete for the book: the
// temporaries, the template, the staging folder and whatever a killed start left in it or
// beside the temporaries. A source under one of these names must not be converted.
std::vector<std::filesystem::path> namesTheRunTouches(
    const std::string& book, int32_t lastChunk, const std::filesystem::path& out = kOutFolder);

// Copies the template archive (by default the one in the working folder) to BOOK.jar.
// Throws RunError("FileCopyError").
void copyTemplate(const std::string& book,
                  const std::filesystem::path& templateFile = kTemplateName);

// Returns the list file's lines: the chunk names 0..lastChunk, then "size".
std::vector<std::string> listLines(int32_t lastChunk);

// Writes BOOK.lst. Throws RunError.
void writeListFile(const std::string& book, int32_t lastChunk);

// Creates "out" (it may exist already) and a fresh, empty staging folder, clearing away one a
// killed start left behind. Sets *madeOut when "out" was made here. Throws RunError("FolderError").
void createFolders(const std::string& book, bool* madeOut = nullptr,
                   const std::filesystem::path& out = kOutFolder);

// Adds the listed files to BOOK.jar, deflated at level, and names the suite BOOK in its
// manifest. Throws RunError.
void buildArchive(const std::string& book, int level = kPackLevel);

// Returns the descriptor's text for the book whose archive has jarSize bytes.
std::string descriptorText(const std::string& book, int32_t jarSize);

// Reads BOOK.jar's size through fso and writes BOOK.jad. Throws RunError.
void writeDescriptor(const std::string& book, const FileSystemObject& fso);

// Moves BOOK.jad, then BOOK.jar, into the staging folder, flushes them to the disk and renames
// the staging folder to the book folder. Returns false, leaving the staging folder, when a book
// folder appeared meanwhile. Throws RunError("FileMoveError"/"FileWriteError").
bool placeBook(const std::string& book, const std::filesystem::path& out = kOutFolder);

// Deletes the chunk files 0..lastChunk, BOOK.lst and "size", and temporaries a killed start
// left beside them.
void removeTemporaries(const std::string& book, int32_t lastChunk);

// Deletes everything a failed run wrote for the book: the temporaries, BOOK.jar, BOOK.jad, the
// staging folder, and "out" when madeOut says the run made it. Failures are ignored: this runs
// after one.
void discardBook(const std::string& book, int32_t lastChunk, bool madeOut,
                 const std::filesystem::path& out = kOutFolder);
