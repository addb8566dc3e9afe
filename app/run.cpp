#include "run.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "book_package.h"
#include "cleanup_guard.h"
#include "folder_lock.h"
#include "leftovers.h"
#include "run_error.h"
#include "safe_file.h"
#include "signals.h"
#include "source_check.h"

namespace {

// The bar's position as the run last set it, which its steps of 10 start from. Every move is
// also where a noted signal stops the run.
class Progress {
 public:
  explicit Progress(RunUi& ui) : ui_(ui) {}
  void set(int position) {
    throwIfSignalled();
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

// Sets the step under way, first stopping the run if a signal was noted.
void beginStep(RunState& state, int step) {
  throwIfSignalled();
  state.step = step;
}

bool namesExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void enterProgramFolder(const std::filesystem::path& folder) {
  if (::chdir(folder.c_str()) != 0)
    throw fileError("FolderError", "Не удалось перейти в папку", folder, errno);
}

bool bookFolderExists(const BookNames& names) {
  // Anything standing under the name, even a dangling link, would stop the book's last rename.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(names.folder, ec));
}

// Returns the refusal for a book name that no book may have; none when it may.
std::optional<Message> refusalOfName(const std::string& book) {
  if (hasControlCharacter(book)) return Message::ControlInName;
  if (book.size() > kMaxBookName) return Message::NameTooLong;
  if (looksLikeStaging(book)) return Message::ReservedName;
  return std::nullopt;
}

// Steps 10 to 24: writes the book from the open source and puts it in place. Returns the
// message to end with. Whatever it wrote is taken back unless the book is in place.
Message writeBook(RunUi& ui, RunState& state, Progress& progress, InFile& source, int32_t lastChunk,
                  const TemplateJar& templateJar) {
  CleanupGuard guard(state.names, lastChunk);

  beginStep(state, 10);
  SplitOnScreen splitProgress(ui, progress);
  // Each chunk is deflated and written to the archive while the splitter goes on.
  std::unique_ptr<Archiver> archive =
      startArchive(state.names, lastChunk, templateJar, state.packLevel);
  state.split = splitSource(source, splitProgress, archive.get());

  ui.showStage(texts::kPreparing);
  progress.advance();

  beginStep(state, 12);
  copyTemplate(state.names, templateJar);
  progress.advance();

  beginStep(state, 13);
  writeSizeFile(state.split);
  progress.advance();

  beginStep(state, 14);
  writeListFile(state.names, state.split.lastChunk);
  progress.advance();

  beginStep(state, 15);
  if (createFolders(state.names)) guard.outWasMade();

  ui.showStage(texts::kWriting);
  progress.advance();

  // The archive is built in-process and is complete when this returns: no wait is needed.
  beginStep(state, 18);
  buildArchive(*archive, state.split);
  archive.reset();
  progress.advance();
  progress.advance();

  beginStep(state, 20);
  writeDescriptor(state.names, *state.fileSystem, templateJar.identity);

  ui.showStage(texts::kForming);
  progress.advance();

  beginStep(state, 22);
  if (!placeBook(state.names)) {
    // Someone made the book by other means while we worked; theirs stays.
    guard.finish();
    return Message::BookExists;
  }
  guard.commit();

  ui.showStage(texts::kDeleting);
  progress.advance();

  beginStep(state, 24);
  guard.finish();

  ui.showStage(texts::kFinishing);
  progress.set(kProgressMaximum);
  return Message::Done;
}

// The whole run up to its last box. Returns the message to end with, once the program folder
// has been let go.
Message convert(RunUi& ui, RunState& state) {
  Progress progress(ui);
  ui.showStage(texts::kConnecting);
  progress.set(10);

  state.step = 5;
  state.fileSystem = std::make_unique<FileSystemObject>();

  state.step = 6;
  state.sourcePath = ui.chooseSource(state.programFolder);
  if (!namesExistingFile(state.sourcePath)) return Message::NoSource;

  // Every check of the source comes before anything is written.
  state.step = 7;
  state.names = bookNamesOf(bookNameOf(state.sourcePath), state.outFolder);
  if (std::optional<Message> refusal = refusalOfName(state.names.book)) return *refusal;
  // Opening tells a source we may not read, and one swapped for a FIFO since the dialog. The
  // same open file is cut later, so what was checked is what is cut.
  InFile source(state.sourcePath);
  if (!source.isRegular()) return Message::NoSource;
  if (tooLargeForBook(source.size())) return Message::TooLarge;
  if (sizeUnknown(source)) return Message::SizeUnknown;
  int32_t lastChunk = lastChunkFor(source.size());

  state.step = 8;
  enterProgramFolder(state.programFolder);

  // Starts in one program folder take turns, so their temporary files never mix.
  state.step = 9;
  FolderLock lock;
  if (!lock.tryTake(state.programFolder)) {
    ui.showStage(texts::kWaiting);
    lock.take();
    ui.showStage(texts::kConnecting);
  }
  if (bookFolderExists(state.names)) return Message::BookExists;
  if (meetsProgramFiles(state.names, lastChunk, state.templateFile)) return Message::ProgramName;
  // The run would overwrite or delete a source lying under one of its own names.
  if (isAnyOf(source.device(), source.inode(), namesTheRunTouches(state.names, lastChunk)))
    return Message::SourceInTheWay;

  // Read and checked once, before anything is written: a broken template leaves no trace.
  state.step = 12;
  const TemplateJar templateJar = loadTemplate(state.templateFile);

  // From here on the run writes: a signal is taken back at the next step rather than at once.
  SignalWatch watch;
  sweepLeftovers(state.outFolder, state.templateFile, source.device(), source.inode());
  return writeBook(ui, state, progress, source, lastChunk, templateJar);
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
    case 7:
      return "проверка исходного файла";
    case 8:
      return "переход в папку программы";
    case 9:
      return "блокировка папки программы";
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
  Message last = Message::NoSource;
  try {
    last = convert(ui, state);
  } catch (const Interrupted&) {
    // What the run wrote has been taken back on the way here.
    endBySignal();
  }
  if (last == Message::Done) state.step = 26;
  ui.showMessage(last);
}
