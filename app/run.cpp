#include "run.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "book_package.h"
#include "run_error.h"
#include "safe_file.h"
#include "source_check.h"

namespace {

void showStage(RunUi& ui, const std::string& text) {
  ui.setStageText(text);
  ui.repaint();
}

void advance(RunUi& ui) { ui.setPosition(ui.position() + 10); }

class SplitOnScreen : public SplitProgress {
 public:
  explicit SplitOnScreen(RunUi& ui) : ui_(ui) {}
  void showSplitStage() override { showStage(ui_, texts::kSplitting); }
  void setPosition(int position) override { ui_.setPosition(position); }

 private:
  RunUi& ui_;
};

bool namesExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void enterProgramFolder(const std::filesystem::path& folder) {
  if (::chdir(folder.c_str()) != 0)
    throw fileError("FolderError", "Не удалось перейти в папку", folder, errno);
}

bool bookFolderExists(const std::string& book) {
  // Anything standing under the name, even a dangling link, would stop the book's last rename.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(bookFolder(book), ec));
}

void refuse(RunUi& ui, const char* text) { ui.showMessage(text, texts::kErrorCaption); }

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
  ui.setProgressRange(0, 200);
  showStage(ui, texts::kConnecting);
  ui.setPosition(10);

  state.step = 5;
  state.fileSystem = std::make_unique<FileSystemObject>();

  state.step = 6;
  state.sourcePath = ui.chooseFile(state.programFolder);
  if (!namesExistingFile(state.sourcePath)) return refuse(ui, texts::kNoSource);

  // Every check of the source comes before anything is written.
  state.step = 7;
  state.bookName = bookNameOf(state.sourcePath);
  if (hasControlCharacter(state.bookName)) return refuse(ui, texts::kControlInName);
  if (state.bookName.size() > kMaxBookName) return refuse(ui, texts::kNameTooLong);
  if (looksLikeStaging(state.bookName)) return refuse(ui, texts::kReservedName);
  {
    // Opening tells a source we may not read, and one swapped for a FIFO since the dialog.
    InFile source(state.sourcePath);
    if (!source.isRegular()) return refuse(ui, texts::kNoSource);
    state.sourceSize = source.size();
    state.sourceDevice = source.device();
    state.sourceInode = source.inode();
  }
  if (tooLargeForBook(state.sourceSize)) return refuse(ui, texts::kTooLarge);
  state.lastChunk = lastChunkFor(state.sourceSize);

  // Starts in one program folder take turns, so their temporary files never mix.
  state.step = 8;
  enterProgramFolder(state.programFolder);
  if (!state.lock.tryTake(state.programFolder)) {
    showStage(ui, texts::kWaiting);
    state.lock.take();
    showStage(ui, texts::kConnecting);
  }

  state.step = 9;
  if (bookFolderExists(state.bookName)) return refuse(ui, texts::kBookExists);
  // The run would overwrite or delete a source lying under one of its own names.
  if (isAnyOf(state.sourceDevice, state.sourceInode,
              namesTheRunTouches(state.bookName, state.lastChunk)))
    return refuse(ui, texts::kSourceInTheWay);

  // From here on a failure takes back whatever the run has written, so the next start is free.
  try {
    state.step = 10;
    SplitOnScreen progress(ui);
    state.split = splitSource(state.sourcePath, progress, state.sourceSize);

    showStage(ui, texts::kPreparing);
    advance(ui);

    state.step = 12;
    copyTemplate(state.bookName);
    advance(ui);

    state.step = 13;
    writeSizeFile(state.split);
    advance(ui);

    state.step = 14;
    writeListFile(state.bookName, state.split.lastChunk);
    advance(ui);

    state.step = 15;
    createFolders(state.bookName, &state.madeOutFolder);

    showStage(ui, texts::kWriting);
    advance(ui);

    // The archive is built in-process and is complete when this returns: no wait is needed.
    state.step = 18;
    buildArchive(state.bookName);
    advance(ui);
    advance(ui);

    state.step = 20;
    writeDescriptor(state.bookName, *state.fileSystem);

    showStage(ui, texts::kForming);
    advance(ui);

    state.step = 22;
    if (!placeBook(state.bookName)) {
      // Someone made the book by other means while we worked; theirs stays.
      discardBook(state.bookName, state.lastChunk, state.madeOutFolder);
      return refuse(ui, texts::kBookExists);
    }
  } catch (...) {
    // The splitter cuts only the size that was checked, so no chunk lies past lastChunk.
    discardBook(state.bookName, state.lastChunk, state.madeOutFolder);
    throw;
  }

  showStage(ui, texts::kDeleting);
  advance(ui);

  state.step = 24;
  removeTemporaries(state.bookName, state.split.lastChunk);

  showStage(ui, texts::kFinishing);
  ui.setPosition(ui.maximum());

  state.step = 26;
  ui.showMessage(texts::kDone, texts::kDoneCaption);
}
