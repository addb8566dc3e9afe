#include "run.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "book_package.h"
#include "cleanup_guard.h"
#include "leftovers.h"
#include "safe_file.h"
#include "signals.h"
#include "source_check.h"
#include "work_folder.h"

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

// Returns the refusal for a book whose folder's name is taken; none when it is free.
std::optional<Message> refusalOfFolder(const BookNames& names, const InFile& source) {
  // Anything standing under the name, even a dangling link, would stop the book's last rename.
  struct stat st {};
  if (::lstat(names.folder.c_str(), &st) != 0) return std::nullopt;
  if (st.st_dev == source.device() && st.st_ino == source.inode())
    return Message::SourceIsBookFolder;
  return Message::BookExists;
}

// Returns the refusal for a book name that no book may have; none when it may.
std::optional<Message> refusalOfName(const std::string& book) {
  if (hasControlCharacter(book)) return Message::ControlInName;
  if (book.size() > kMaxBookName) return Message::NameTooLong;
  return std::nullopt;
}

// Steps 8 to 24: writes the book from the open source, all of it in a work folder of the run's
// own, and puts it in place. Returns the message to end with. Whatever it wrote is taken back
// unless the book is in place.
Message writeBook(RunUi& ui, RunState& state, Progress& progress, InFile& source, int32_t lastChunk,
                  const TemplateJar& templateJar) {
  CleanupGuard guard(state.names.out);

  // The work lies on the book's file system: beside out/, or inside the folder the user chose.
  beginStep(state, 8);
  const bool chosenOut = !state.outFolder.empty();
  if (chosenOut && createOutFolder(state.names)) guard.outWasMade();
  const std::filesystem::path place = chosenOut ? state.names.out : state.programFolder;
  sweepLeftovers(place, source.path());
  // Where a book was copied to another file system, the copy's own work folder lies in out.
  if (!chosenOut) sweepLeftovers(state.names.out, source.path());
  WorkFolder work(place);
  work.holdsChunks(lastChunk);

  beginStep(state, 10);
  SplitOnScreen splitProgress(ui, progress);
  // Each chunk is deflated and written to the archive while the splitter goes on.
  std::unique_ptr<Archiver> archive =
      startArchive(state.names, work, lastChunk, templateJar, state.packLevel);
  state.split = splitSource(source, work.path(), splitProgress, archive.get());

  ui.showStage(texts::kPreparing);
  progress.advance();

  beginStep(state, 12);
  copyTemplate(state.names, work, templateJar);
  progress.advance();

  beginStep(state, 13);
  writeSizeFile(work.file(kSizeName), state.split);
  progress.advance();

  beginStep(state, 14);
  writeListFile(state.names, work, state.split.lastChunk);
  progress.advance();

  beginStep(state, 15);
  if (createOutFolder(state.names)) guard.outWasMade();
  createStaging(work);

  ui.showStage(texts::kWriting);
  progress.advance();

  // The archive is built in-process and is complete when this returns: no wait is needed.
  beginStep(state, 18);
  buildArchive(*archive, state.split);
  work.startRemovingChunks();
  progress.advance();
  progress.advance();

  beginStep(state, 20);
  writeDescriptor(state.names, work, *state.fileSystem, templateJar.identity);

  ui.showStage(texts::kForming);
  progress.advance();

  // Someone made the book by other means while we worked, another start of it maybe: theirs
  // stays.
  beginStep(state, 22);
  if (!placeBook(state.names, work)) return Message::BookExists;
  guard.commit();

  ui.showStage(texts::kDeleting);
  progress.advance();

  beginStep(state, 24);
  work.remove();

  ui.showStage(texts::kFinishing);
  progress.set(kProgressMaximum);
  return Message::Done;
}

// The whole run up to its last box. Returns the message to end with.
Message convert(RunUi& ui, RunState& state) {
  Progress progress(ui);
  ui.showStage(texts::kConnecting);
  progress.set(10);

  state.step = 5;
  state.fileSystem = std::make_unique<FileSystemObject>();

  state.step = 6;
  state.sourcePath = ui.chooseSource(state.programFolder);
  if (!namesExistingFile(state.sourcePath)) return Message::NoSource;

  // Every check comes before anything is written.
  state.step = 7;
  state.names =
      bookNamesOf(bookNameOf(state.sourcePath),
                  state.outFolder.empty() ? state.programFolder / kOutFolder : state.outFolder);
  if (std::optional<Message> refusal = refusalOfName(state.names.book)) return *refusal;
  // Opening tells a source we may not read, and one swapped for a FIFO since the dialog. The
  // same open file is cut later, so what was checked is what is cut.
  InFile source(state.sourcePath);
  if (!source.isRegular()) return Message::NoSource;
  if (tooLargeForBook(source.size())) return Message::TooLarge;
  if (sizeUnknown(source)) return Message::SizeUnknown;
  if (std::optional<Message> refusal = refusalOfFolder(state.names, source)) return *refusal;

  // Read and checked once, before anything is written: a broken template leaves no trace.
  state.step = 12;
  const TemplateJar templateJar = loadTemplate(state.programFolder / state.templateFile);

  // From here on the run writes: a signal is taken back at the next step rather than at once.
  SignalWatch watch;
  return writeBook(ui, state, progress, source, lastChunkFor(source.size()), templateJar);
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
      return "создание рабочей папки";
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
    // Never reached: the watch ends the program on the way here, once what the run wrote has been
    // taken back. But without a handler the exception would end in std::terminate, unwinding
    // nothing.
    endBySignal();
  }
  ui.showMessage(last);
}
