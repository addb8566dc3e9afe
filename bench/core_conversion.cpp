/*
 * Makes a book from a source file with no window. The archive is started before the split, from
 * the book's names and the last chunk worked out from the file's size; splitSource and then
 * buildArchive work on that same archive.
 */
#include "core_conversion.h"

#include "book_package.h"
#include "file_system_object.h"
#include "splitter.h"

namespace {

class NoProgress : public SplitProgress {
 public:
  void showSplitStage() override {}
  void setPosition(int) override {}
};

}  // namespace

std::string convertBook(const std::filesystem::path& source) {
  BookNames book = bookNamesOf(source.filename().string());
  NoProgress progress;
  std::unique_ptr<Archiver> archive = startArchive(book, lastChunkFor(static_cast<int64_t>(std::filesystem::file_size(source))));
  SplitResult split = splitSource(source, progress, -1, archive.get());
  copyTemplate(book);
  writeSizeFile(split);
  writeListFile(book, split.lastChunk);
  buildArchive(*archive, split);
  writeDescriptor(book, FileSystemObject());
  return book.book;
}
