#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_system_object.h"

// The template archive beside the program; every book starts from a copy of it.
inline constexpr char kTemplateName[] = "Fobrent.jar";
// The folder that collects the book folders.
inline constexpr char kOutFolder[] = "out";

// Returns BOOK + ".jar", ".jad" or ".lst": the names the package is made under.
std::string jarName(const std::string& book);
std::string jadName(const std::string& book);
std::string listName(const std::string& book);
// Returns "out/BOOK": the folder that holds the finished book.
std::filesystem::path bookFolder(const std::string& book);

// Copies the template archive to BOOK.jar. Throws RunError("FileCopyError").
void copyTemplate(const std::string& book);

// Returns the list file's lines: the chunk names 0..lastChunk, then "size".
std::vector<std::string> listLines(int32_t lastChunk);

// Writes BOOK.lst. Throws RunError.
void writeListFile(const std::string& book, int32_t lastChunk);

// Creates "out" (it may exist already) and "out/BOOK". Throws RunError("FolderError").
void createFolders(const std::string& book);

// Adds the listed files to BOOK.jar and names the suite BOOK in its manifest. Throws RunError.
void buildArchive(const std::string& book);

// Returns the descriptor's text for the book whose archive has jarSize bytes.
std::string descriptorText(const std::string& book, int32_t jarSize);

// Reads BOOK.jar's size through fso and writes BOOK.jad. Throws RunError.
void writeDescriptor(const std::string& book, const FileSystemObject& fso);

// Moves BOOK.jad, then BOOK.jar, into the book folder. Throws RunError("FileMoveError").
void placeBook(const std::string& book);

// Deletes the chunk files 0..lastChunk, BOOK.lst and "size".
void removeTemporaries(const std::string& book, int32_t lastChunk);
