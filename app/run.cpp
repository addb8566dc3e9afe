#include "run.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "book_package.h"
#include "run_error.h"
#include "safe_file.h"
#include "source_check.h"

namespace {

// The bar's position as the run last set it, which its steps of 10 start from.
class Progress {
 public:
  explicit Progress(RunUi& ui) : ui_(ui) {}
  void set(int position) {
    position_ = position;
    ui_.showPosition(position);
  }
  void advance() { set(position_ + 10); }

 private:
  RunUi& ui_;
  int position_ = 0;
};

class SplitOnScreen : public SplitProgress {
 public:
  SplitOnScreen(RunUi& ui, Progress& progress) : ui_(ui), progress_(progress) {}
  void showSplitStage() override { ui_.showStage(texts::kSplitting); }
  void setPosition(int position) override { progress_.set(position); }

 private:
  RunUi& ui_;
  Progress& progress_;
};

bool namesExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void enterProgramFolder(const std::filesystem::path& folder) {
  if (::chdir(folder.c_str()) != 0)
    throw fileError("FolderError", "Не удалось перейти в папку", folder, errno);
}

bool bookFolderExists(const std::string& book, const std::filesystem::path& out) {
  // Anything standing under the name, even a dangling link, would stop the book's last rename.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(bookFolder(book, out), ec));
}

}  // namespace

std::string bookNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stepDescription(int step) {
  switch (step) {
    case 5:
      return "создание файлового объекта";
    case 8:
      return "переход в папку программы";
    case 10:
      return "разбивка на куски";
    case 12:
      return "копирование шаблона";
    case 13:
      return "запись файла size";
    case 14:
      return "запись списка файлов";
    case 15:
      return "создание папок";
    case 18:
      return "упаковка архива";
    case 20:
      return "запись дескриптора";
    case 22:
      return "перемещение книги в папку";
    case 24:
      return "удаление временных файлов";
    default:
      return "подготовка";
  }
}

void runConversion(RunUi& ui, RunState& state) {
  Progress progress(ui);
  ui.showStage(texts::kConnecting);
  progress.set(10);

  state.step = 5;
  state.fileSystem = std::make_unique<FileSystemObject>();

  state.step = 6;
  state.sourcePath = ui.chooseSource(state.programFolder);
  if (!namesExistingFile(state.sourcePath)) return ui.showMessage(Message::NoSource);

  // Every check of the source comes before anything is written.
  state.step = 7;
  state.bookName = bookNameOf(state.sourcePath);
  if (hasControlCharacter(state.bookName)) return ui.showMessage(Message::ControlInName);
  if (state.bookName.size() > kMaxBookName) return ui.showMessage(Message::NameTooLong);
  if (looksLikeStaging(state.bookName)) return ui.showMessage(Message::ReservedName);
  {
    // Opening tells a source we may not read, and one swapped for a FIFO since the dialog.
    InFile source(state.sourcePath);
    if (!source.isRegular()) return ui.showMessage(Message::NoSource);
    state.sourceSize = source.size();
    state.sourceDevice = source.device();
    state.sourceInode = source.inode();
  }
  if (tooLargeForBook(state.sourceSize)) return ui.showMessage(Message::TooLarge);
  state.lastChunk = lastChunkFor(state.sourceSize);

  // Starts in one program folder take turns, so their temporary files never mix.
  state.step = 8;
  enterProgramFolder(state.programFolder);
  if (!state.lock.tryTake(state.programFolder)) {
    ui.showStage(texts::kWaiting);
    state.lock.take();
    ui.showStage(texts::kConnecting);
  }

  state.step = 9;
  if (bookFolderExists(state.bookName, state.outFolder)) return ui.showMessage(Message::BookExists);
  // The run would overwrite or delete a source lying under one of its own names.
  if (isAnyOf(state.sourceDevice, state.sourceInode,
              namesTheRunTouches(state.bookName, state.lastChunk, state.outFolder)))
    return ui.showMessage(Message::SourceInTheWay);

  // From here on a failure takes back whatever the run has written, so the next start is free.
  try {
    state.step = 10;
    SplitOnScreen splitProgress(ui, progress);
    state.split = splitSource(state.sourcePath, splitProgress, state.sourceSize);

    ui.showStage(texts::kPreparing);
    progress.advance();

    state.step = 12;
    copyTemplate(state.bookName, state.templateFile);
    progress.advance();

    state.step = 13;
    writeSizeFile(state.split);
    progress.advance();

    state.step = 14;
    writeListFile(state.bookName, state.split.lastChunk);
    progress.advance();

    state.step = 15;
    createFolders(state.bookName, &state.madeOutFolder, state.outFolder);

    ui.showStage(texts::kWriting);
    progress.advance();

    // The archive is built in-process and is complete when this returns: no wait is needed.
    state.step = 18;
    buildArchive(state.bookName, state.packLevel);
    progress.advance();
    progress.advance();

    state.step = 20;
    writeDescriptor(state.bookName, *state.fileSystem);

    ui.showStage(texts::kForming);
    progress.advance();

    state.step = 22;
    if (!placeBook(state.bookName, state.outFolder)) {
      // Someone made the book by other means while we worked; theirs stays.
      discardBook(state.bookName, state.lastChunk, state.madeOutFolder, state.outFolder);
      return ui.showMessage(Message::BookExists);
    }
  } catch (...) {
    // The splitter cuts only the size that was checked, so no chunk lies past lastChunk.
    discardBook(state.bookName, state.lastChunk, state.madeOutFolder, state.outFolder);
    throw;
  }

  ui.showStage(texts::kDeleting);
  progress.advance();

  state.step = 24;
  removeTemporaries(state.bookName, state.split.lastChunk);

  ui.showStage(texts::kFinishing);
  progress.set(kProgressMaximum);

  state.step = 26;
  ui.showMessage(Message::Done);
}
