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

// Returns true when a book of this name would live where another book is staged, and so be
// swept away as a leftover: ".X.partial".
bool looksLikeStaging(const std::string& book);

// Returns the index of the last chunk file a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Returns every name in the working folder the run may write or delete for the book: the
// temporaries, the template, the staging folder and whatever a killed start left in it or
// beside the temporaries. A source under one of these names must not be converted.
std::vector<std::filesystem::path> namesTheRunTouches(const BookNames& names, int32_t lastChunk);

// Writes the checked template's bytes to BOOK.jar. Throws RunError.
void copyTemplate(const BookNames& names, const TemplateJar& templateJar);

// Returns the list file's lines: the chunk names 0..lastChunk, then "size".
std::vector<std::string> listLines(int32_t lastChunk);

// Writes BOOK.lst. Throws RunError.
void writeListFile(const BookNames& names, int32_t lastChunk);

// Creates the folder of books (it may exist already) and a fresh, empty staging folder, clearing
// away one a killed start left behind. Returns true when "out" was made here. Throws
// RunError("FolderError").
bool createFolders(const BookNames& names);

// Starts BOOK.jar from the checked template, its suite named as the book, to take the chunks
// 0..lastChunk as the splitter makes them and then "size", deflated at level. Throws nothing:
// the archive step reports what went wrong.
std::unique_ptr<Archiver> startArchive(const BookNames& names, int32_t lastChunk,
                                       const TemplateJar& templateJar, int level = kPackLevel);

// Adds the size file's text to the archive and completes BOOK.jar. Throws RunError.
void buildArchive(Archiver& archive, const SplitResult& split);

// Returns the descriptor's text for the book whose archive has jarSize bytes and whose suite is
// the template's reader, as identity names it.
std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity);

// Reads BOOK.jar's size through fso and writes BOOK.jad. Throws RunError.
void writeDescriptor(const BookNames& names, const FileSystemObject& fso,
                     const SuiteIdentity& identity);

// Moves BOOK.jad, then BOOK.jar, into the staging folder, flushes them to the disk and renames
// the staging folder to the book folder. Returns false, leaving the staging folder, when a book
// folder appeared meanwhile. Throws RunError("FileMoveError"/"FileWriteError").
bool placeBook(const BookNames& names);

// Deletes the chunk files 0..lastChunk, BOOK.lst and "size", and temporaries a killed start
// left beside them.
void removeTemporaries(const BookNames& names, int32_t lastChunk);

// Deletes everything a failed run wrote for the book: the temporaries, BOOK.jar, BOOK.jad, the
// staging folder, and "out" when madeOut says the run made it. Failures are ignored: this runs
// after one.
void discardBook(const BookNames& names, int32_t lastChunk, bool madeOut);
