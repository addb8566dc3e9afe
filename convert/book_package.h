#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archiver.h"
#include "book_names.h"
#include "deflate_pool.h"
#include "file_system_object.h"
#include "splitter.h"
#include "work_folder.h"

// Returns the index of the last chunk file a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Copies the template archive to BOOK.jar in work. Throws RunError("FileCopyError"), also when
// the template is no sound archive.
void copyTemplate(const BookNames& names, const WorkFolder& work,
                  const std::filesystem::path& templateFile);

// Returns the list file's lines: the chunk names 0..lastChunk, then "size".
std::vector<std::string> listLines(int32_t lastChunk);

// Writes BOOK.lst in work. Throws RunError.
void writeListFile(const BookNames& names, const WorkFolder& work, int32_t lastChunk);

// Creates the folder of books unless it exists. Returns true when it was made here. Throws
// RunError("FolderError").
bool createOutFolder(const BookNames& names);

// Creates the empty folder in work where the book is assembled. Throws RunError("FolderError").
void createStaging(const WorkFolder& work);

// Starts BOOK.jar in work from the template, its suite named BOOK, to take the chunks
// 0..lastChunk as the splitter makes them and then "size", deflated at level. Throws nothing:
// the archive step reports what went wrong.
std::unique_ptr<Archiver> startArchive(const BookNames& names, const WorkFolder& work,
                                       int32_t lastChunk, const std::filesystem::path& templateFile,
                                       int level = kPackLevel);

// Adds the size file's text to the archive and completes BOOK.jar. Throws RunError.
void buildArchive(Archiver& archive, const SplitResult& split);

// Returns the descriptor's text for the book whose archive has jarSize bytes.
std::string descriptorText(const BookNames& names, int32_t jarSize);

// Reads the size of BOOK.jar in work through fso and writes BOOK.jad beside it. Throws RunError.
void writeDescriptor(const BookNames& names, const WorkFolder& work, const FileSystemObject& fso);

// Moves BOOK.jad, then BOOK.jar, into work's staging folder, flushes them to the disk and renames
// the staging folder to the book folder, never over anything that stands there. On another file
// system the two files are copied first into a work folder of its own inside the folder of
// books. Returns false, placing nothing, when a book folder appeared meanwhile. Throws
// RunError("FileMoveError"/"FileWriteError").
bool placeBook(const BookNames& names, const WorkFolder& work);
