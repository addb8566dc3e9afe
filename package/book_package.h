#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fs/file_system_object.h"
#include "fs/work_folder.h"
#include "package/archiver.h"
#include "package/book_names.h"
#include "package/deflate_pool.h"
#include "package/splitter.h"
#include "package/template_jar.h"

// Returns the index of the last chunk file a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Writes the checked template's bytes to BOOK.jar in work. Throws RunError.
void copyTemplate(const BookNames& names, const WorkFolder& work, const TemplateJar& templateJar);

// The entry that gives a converted book's titles, after "size".
inline constexpr char kContentsName[] = "contents";

// Returns the list file's lines: the chunk names 0..lastChunk, then "size", then "contents"
// for a book that has one.
std::vector<std::string> listLines(int32_t lastChunk, bool withContents = false);

// Writes BOOK.lst in work. Throws RunError.
void writeListFile(const BookNames& names, const WorkFolder& work, int32_t lastChunk,
                   bool withContents = false);

// Creates the folder of books unless it exists. Returns true when it was made here. Throws
// RunError("FolderError").
bool createOutFolder(const BookNames& names);

// Creates the empty folder in work where the book is assembled. Throws RunError("FolderError").
void createStaging(const WorkFolder& work);

// Starts BOOK.jar in work from the checked template, its suite named as the book, to take the
// chunks as the splitter makes them, writing their files in chunks, and then "size" (and
// "contents" when withContents), deflated at level on threads threads, 0 for one more than
// there are cores.
// Throws nothing: the archive step reports what went wrong.
std::unique_ptr<Archiver> startArchive(const BookNames& names, const WorkFolder& work,
                                       const ChunkFolders& chunks, const TemplateJar& templateJar,
                                       int level = kPackLevel, unsigned threads = 0,
                                       bool withContents = false);

// Adds the size file's text, then contents unless it is empty, to the archive and completes
// BOOK.jar. Throws RunError.
void buildArchive(Archiver& archive, const SplitResult& split, const std::string& contents = {});

// Returns the descriptor's text for the book whose archive has jarSize bytes and whose suite is
// the template's reader, as identity names it.
std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity);

// Reads the size of BOOK.jar in work through fso and writes BOOK.jad beside it, its suite the
// template's reader as identity names it. Returns the size. Throws RunError.
int32_t writeDescriptor(const BookNames& names, const WorkFolder& work, const FileSystemObject& fso,
                        const SuiteIdentity& identity);

// Returns true when folder is a real folder, no link, that holds nothing but the book's BOOK.jar
// and BOOK.jad, or its volumes' BOOK.N.jar and BOOK.N.jad, as regular files: a book that may be
// replaced.
bool holdsOnlyBook(const BookNames& names, const std::filesystem::path& folder);

// Moves BOOK.jad, then BOOK.jar, into work's staging folder, flushes them to the disk and renames
// the staging folder to the book folder, never over anything that stands there. On another file
// system the two files are copied first into a work folder of its own inside the folder of
// books. With replace, a book folder that stands there (holdsOnlyBook) is exchanged with the
// staging folder in one step instead (moved into the work folder first where the file system
// cannot exchange), and goes with the work folder; anything else found there then goes back, or
// beside the book folder. Returns false, placing nothing, when a book folder, or with replace
// anything but a book, appeared meanwhile. Throws RunError("FileMoveError"/"FileWriteError").
bool placeBook(const BookNames& names, WorkFolder& work, bool replace = false);

// Renames work's staging folder, flushed to the disk with all it holds, to the book folder, as
// placeBook does once the files are staged (with replace, as placeBook). Unless sameDisk, the
// staged files are copied to the book's disk first. Returns false when a book folder appeared
// meanwhile.
bool placeStaged(const BookNames& names, WorkFolder& work, bool replace = false,
                 bool sameDisk = true);
