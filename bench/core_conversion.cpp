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
  SplitResult split = splitSource(source, progress);
  copyTemplate(book);
  writeSizeFile(split);
  writeListFile(book, split.lastChunk);
  buildArchive(book);
  writeDescriptor(book, FileSystemObject());
  return book.book;
}
