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
#include "template_jar.h"
#include "work_folder.h"

// Returns the index of the last chunk file a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Writes the checked template's bytes to BOOK.jar in work. Throws RunError.
void copyTemplate(const BookNames& names, const WorkFolder& work, const TemplateJar& templateJar);

// Returns the list file's lines: the chunk names 0..lastChunk, then "size".
std::vector<std::string> listLines(int32_t lastChunk);

// Writes BOOK.lst in work. Throws RunError.
void writeListFile(const BookNames& names, const WorkFolder& work, int32_t lastChunk);

// Creates the folder of books unless it exists. Returns true when it was made here. Throws
// RunError("FolderError").
bool createOutFolder(const BookNames& names);

// Creates the empty folder in work where the book is assembled. Throws RunError("FolderError").
void createStaging(const WorkFolder& work);

// Starts BOOK.jar in work from the checked template, its suite named as the book, to take the
// chunks 0..lastChunk as the splitter makes them, writing their files in work, and then "size",
// deflated at level. Throws nothing: the archive step reports what went wrong.
std::unique_ptr<Archiver> startArchive(const BookNames& names, const WorkFolder& work,
                                       int32_t lastChunk, const TemplateJar& templateJar,
                                       int level = kPackLevel);

// Adds the size file's text to the archive and completes BOOK.jar. Throws RunError.
void buildArchive(Archiver& archive, const SplitResult& split);

// Returns the descriptor's text for the book whose archive has jarSize bytes and whose suite is
// the template's reader, as identity names it.
std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity);

// Reads the size of BOOK.jar in work through fso and writes BOOK.jad beside it, its suite the
// template's reader as identity names it. Throws RunError.
void writeDescriptor(const BookNames& names, const WorkFolder& work, const FileSystemObject& fso,
                     const SuiteIdentity& identity);

// Moves BOOK.jad, then BOOK.jar, into work's staging folder, flushes them to the disk and renames
// the staging folder to the book folder, never over anything that stands there. On another file
// system the two files are copied first into a work folder of its own inside the folder of
// books. Returns false, placing nothing, when a book folder appeared meanwhile. Throws
// RunError("FileMoveError"/"FileWriteError").
bool placeBook(const BookNames& names, const WorkFolder& work);
