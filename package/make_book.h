#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/safe_file.h"
#include "fs/work_folder.h"
#include "package/book_names.h"
#include "package/deflate_pool.h"
#include "package/splitter.h"
#include "package/template_jar.h"

// The entry that gives a converted book's titles, after "size".
inline constexpr char kContentsName[] = "contents";

// What a book is cut from: the open source, read in pieces as it is cut, or else text in
// memory; with the titles of a document, empty for none.
struct BookInput {
  InFile* source = nullptr;
  std::string_view text;
  std::string_view contents;
};

// How the jar is packed: at level, on the run's pool.
struct PackSettings {
  int level;
  ThreadPool& pool;
};

// The steps of making a book, in their order: the cut, each chunk deflated and written into
// the jar as it is cut; the staging folder; the jar's last entries and its end; the descriptor.
enum class BookStep { kCut, kFolders, kPack, kDescribe };

// Where makeBook tells each step as it begins, and the cut's stage and positions.
class BookProgress : public SplitProgress {
 public:
  virtual void beginStep(BookStep step) = 0;
};

// What makeBook made.
struct MadeBook {
  SplitResult split;
  int32_t jarSize = 0;
};

// Makes the book of input from the checked template: cut into chunks in memory, deflated at
// pack's level on its pool, written as BOOK.jar with the chunks, "size" and "contents" (when
// input has titles) after the template's entries, its suite named as names has it, and BOOK.jad
// beside it, both in work's staging folder, made here unless an earlier volume made it. Nothing
// else is written: the jar is made as a temporary in work until it is whole. Throws RunError
// for the step that failed.
MadeBook makeBook(const BookNames& names, const WorkFolder& work, const BookInput& input,
                  const TemplateJar& templateJar, const PackSettings& pack, BookProgress& progress);

// Returns the length of the jar makeBook would make of input, made in memory only. Throws
// RunError.
int64_t jarSizeOf(const BookNames& names, const BookInput& input, const TemplateJar& templateJar,
                  const PackSettings& pack);

// Returns the index of the last chunk a source of size bytes is cut into.
int32_t lastChunkFor(int64_t size);

// Returns the names of the jar's entries after the template's: the chunks 0..lastChunk, then
// "size", then "contents" for a book that has one.
std::vector<std::string> entryNames(int32_t lastChunk, bool withContents = false);

// Returns the descriptor's text for the book whose archive has jarSize bytes and whose suite is
// the template's reader, as identity names it.
std::string descriptorText(const BookNames& names, int32_t jarSize, const SuiteIdentity& identity);
