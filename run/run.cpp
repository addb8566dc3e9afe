#include "run/run.h"

#include <fcntl.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "base/cores.h"
#include "base/thread_pool.h"
#include "fs/book_folder_look.h"
#include "fs/book_placement.h"
#include "fs/leftovers.h"
#include "fs/path_status.h"
#include "fs/run_error.h"
#include "fs/safe_file.h"
#include "fs/source_check.h"
#include "fs/work_folder.h"
#include "package/make_book.h"
#include "package/volumes.h"
#include "run/document_source.h"
#include "run/signals.h"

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

// Shows the book's steps as the run's own: each with its number, stage and positions. The
// template copy, size file and list file of steps 12 to 14 are no longer written, as nothing
// read them; their positions stay, so the bar moves as it always has.
class BookOnScreen : public BookProgress {
 public:
  BookOnScreen(RunUi& ui, RunState& state, Progress& progress, bool makeOut)
      : ui_(ui), state_(state), progress_(progress), makeOut_(makeOut) {}
  void showSplitStage() override { ui_.showStage(texts::kSplitting); }
  void setPosition(int position) override { progress_.set(position); }
  void beginStep(BookStep step) override {
    switch (step) {
      case BookStep::kCut:
        ::beginStep(state_, 10);
        return;
      case BookStep::kFolders:
        ui_.showStage(texts::kPreparing);
        progress_.advance();
        for (int empty : {12, 13, 14}) {
          ::beginStep(state_, empty);
          progress_.advance();
        }
        // The folder of books is made with the staging folder; a chosen one exists already.
        ::beginStep(state_, 15);
        if (makeOut_) createOutFolder(placeOf(state_.names));
        return;
      case BookStep::kPack:
        ui_.showStage(texts::kWriting);
        progress_.advance();
        ::beginStep(state_, 18);
        return;
      case BookStep::kDescribe:
        progress_.advance();
        progress_.advance();
        ::beginStep(state_, 20);
        return;
    }
  }

 private:
  RunUi& ui_;
  RunState& state_;
  Progress& progress_;
  bool makeOut_;
};

bool namesExistingFile(const std::string& path) { return !path.empty() && isRegularFile(path); }

// Returns the refusal for a book whose folder's name is taken, saying whether what stands there
// may be replaced; none when the name is free, or when it holds a book that replace allows to be
// replaced.
std::optional<RunEnd> refusalOfFolder(const BookNames& names, const InFile& source, bool replace) {
  // Anything standing under the name, even a dangling link, would stop the book's last rename.
  const std::optional<FileIdentity> standing = identityAt(names.folder);
  if (!standing) return std::nullopt;
  if (standing->device == source.device() && standing->inode == source.inode())
    return RunEnd{Message::SourceIsBookFolder};
  const std::optional<std::string> why = whyNotABook(AT_FDCWD, names.folder, names.jar, names.jad);
  if (replace && !why) return std::nullopt;
  return RunEnd{Message::BookExists, "", why.value_or("")};
}

// Returns the refusal a failed look at a document stands for: a file that is no book, or a
// document that cannot be read; none for a failure of the system's, shown as one.
std::optional<RunEnd> refusalOf(const RunError& error) {
  if (error.kind() == "FormatError") return RunEnd{Message::NotABook, error.what()};
  if (error.kind() == "DocumentError") return RunEnd{Message::UnreadableDocument, error.what()};
  return std::nullopt;
}

// Returns the refusal for a book name that no book may have; none when it may.
std::optional<Message> refusalOfName(const std::string& book) {
  if (hasControlCharacter(book)) return Message::ControlInName;
  if (book.size() > kMaxBookName) return Message::NameTooLong;
  return std::nullopt;
}

// Returns the book text of the open source, read as recognised, shown as a stage of its own;
// none for a plain text book, which is cut as it is. It is parsed on the run's pool, on as many
// of its threads as the run may use. Throws RunError("DocumentError") for a document that
// cannot be read.
std::optional<BookText> convertDocument(RunUi& ui, Progress& progress, RecognisedSource& recognised,
                                        ThreadPool& pool, unsigned threads) {
  if (!recognised.isDocument()) return std::nullopt;
  ui.showStage(texts::kConverting);
  progress.set(10);
  return recognised.read({runThreads(threads), kPieceBytes, &pool});
}

// Returns M2 for a book folder that someone made while the run worked, another start of the book
// maybe, saying whether it may be replaced.
RunEnd takenMeanwhile(const BookNames& names) {
  return {Message::BookExists, "",
          whyNotABook(AT_FDCWD, names.folder, names.jar, names.jad).value_or("")};
}

// Steps 21 to 26 once the book is in place: the work folder goes. A signal no longer stops the
// run: there is nothing to take back, and the book is made.
RunEnd endBook(RunUi& ui, RunState& state, Progress& progress, WorkFolder& work) {
  settleSignals();
  ui.showStage(texts::kDeleting);
  progress.advance();

  beginStep(state, 24);
  work.remove();

  ui.showStage(texts::kFinishing);
  progress.set(kProgressMaximum);
  return {Message::Done};
}

// Steps 10 to 24 for a book in volumes: each volume is tried in memory, and the jars of those
// chosen are staged and put in place together.
RunEnd writeVolumeBook(RunUi& ui, RunState& state, Progress& progress, WorkFolder& work,
                       InFile& source, const BookText* document, const TemplateJar& templateJar,
                       ThreadPool& pool) {
  beginStep(state, 10);
  ui.showStage(texts::kSplitting);
  // A document's text is in memory already; a source is read a volume at a time.
  std::unique_ptr<VolumeText> text;
  if (document != nullptr)
    text = std::make_unique<TextInMemory>(document->text);
  else
    text = std::make_unique<TextInSource>(source);
  SplitOnScreen splitProgress(ui, progress);
  state.jarSizes = writeVolumes(state.names, work, *text,
                                document != nullptr ? document->contents : std::string(),
                                templateJar, {state.packLevel, pool}, state.maxJar, splitProgress);

  // A chosen folder of books exists already: the work folder lies in it.
  beginStep(state, 15);
  if (state.outFolder.empty()) createOutFolder(placeOf(state.names));
  ui.showStage(texts::kForming);
  progress.set(190);

  beginStep(state, 22);
  if (!placeBook(placeOf(state.names), work, pool, state.replaceBook))
    return takenMeanwhile(state.names);
  return endBook(ui, state, progress, work);
}

// Steps 8 to 24: makes the book from the open source, or from the document's text, in a work
// folder of the run's own, and puts it in place. Returns how the run ends. Whatever it wrote is
// taken back unless the book is in place, but for the folder of books: made once, it stays, as
// another start may be about to put its book there, and an empty folder cannot be proved unused.
RunEnd writeBook(RunUi& ui, RunState& state, Progress& progress, InFile& source,
                 const BookText* document, const TemplateJar& templateJar, ThreadPool& pool) {
  // The work lies on the book's file system: beside out/, or inside the folder the user chose.
  beginStep(state, 8);
  const bool chosenOut = !state.outFolder.empty();
  if (chosenOut) createOutFolder(placeOf(state.names));
  const std::filesystem::path place = chosenOut ? state.names.out : state.programFolder;
  sweepLeftovers(place, source.path());
  // Where a book was copied to another file system, the copy's own work folder lies in out.
  if (!chosenOut) sweepLeftovers(state.names.out, source.path());
  WorkFolder work(place);
  if (state.maxJar > 0)
    return writeVolumeBook(ui, state, progress, work, source, document, templateJar, pool);

  // Steps 10 to 20: the jar and descriptor, staged in the work folder.
  BookOnScreen steps(ui, state, progress, !chosenOut);
  const BookInput input = document != nullptr
                              ? BookInput{nullptr, document->text, document->contents}
                              : BookInput{&source, {}, {}};
  const MadeBook made =
      makeBook(state.names, work, input, templateJar, {state.packLevel, pool}, steps);
  state.split = made.split;
  state.jarSizes = {made.jarSize};

  ui.showStage(texts::kForming);
  progress.advance();

  // Someone made the book by other means while we worked, another start of it maybe: theirs
  // stays.
  beginStep(state, 22);
  if (!placeBook(placeOf(state.names), work, pool, state.replaceBook))
    return takenMeanwhile(state.names);
  return endBook(ui, state, progress, work);
}

// The whole run up to its last box. Returns how it ends.
RunEnd convert(RunUi& ui, RunState& state) {
  Progress progress(ui);
  ui.showStage(texts::kConnecting);
  progress.set(10);

  // Step 5 made a file-system object that nothing asks any more; its number stays.
  state.step = 6;
  state.sourcePath = ui.chooseSource(state.programFolder);
  if (!namesExistingFile(state.sourcePath)) return {Message::NoSource};

  // Every check comes before anything is written.
  state.step = 7;
  state.names =
      bookNamesOf(bookNameOf(state.sourcePath),
                  state.outFolder.empty() ? state.programFolder / kOutFolder : state.outFolder);
  if (std::optional<Message> refusal = refusalOfName(state.names.book)) return {*refusal};
  // Opening tells a source we may not read, and one swapped for a FIFO since the dialog. The
  // same open file is cut later, so what was checked is what is cut.
  InFile source(state.sourcePath);
  if (!source.isRegular()) return {Message::NoSource};
  if (tooLargeForBook(source.size())) return {Message::TooLarge};
  if (sizeUnknown(source)) return {Message::SizeUnknown};
  if (std::optional<RunEnd> refusal = refusalOfFolder(state.names, source, state.replaceBook))
    return *refusal;
  // The run's one pool of threads, which outlives whatever works on it: the document's parse,
  // the deflating of the book and the flush of its files.
  ThreadPool pool(poolThreads(state.packThreads));
  // By its content, whatever its name says: a PDF or an image is no book. A zip document's
  // archive stays open for its conversion. A document becomes book text before anything is
  // written: one that cannot be read leaves no trace. A file of no kind we know is a text book,
  // cut byte for byte.
  std::optional<BookText> document;
  try {
    RecognisedSource recognised = recogniseSource(source);
    state.step = 9;
    document = convertDocument(ui, progress, recognised, pool, state.packThreads);
  } catch (const RunError& error) {
    if (std::optional<RunEnd> refusal = refusalOf(error)) return *refusal;
    throw;
  }
  if (document && tooLargeForBook(static_cast<int64_t>(document->text.size())))
    return {Message::TooLarge};

  // Read and checked once, before anything is written: a broken template leaves no trace.
  state.step = 12;
  const TemplateJar templateJar = loadTemplate(state.programFolder / state.templateFile);

  // From here on the run writes: a signal is taken back at the next step rather than at once.
  SignalWatch watch;
  return writeBook(ui, state, progress, source, document ? &*document : nullptr, templateJar, pool);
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
    case 9:
      return "преобразование документа";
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

RunEnd runConversion(RunUi& ui, RunState& state) {
  RunEnd last;
  try {
    last = convert(ui, state);
  } catch (const Interrupted&) {
    // Never reached: the watch ends the program on the way here, once what the run wrote has been
    // taken back. But without a handler the exception would end in std::terminate, unwinding
    // nothing.
    endBySignal();
  }
  ui.showEnd(last);
  return last;
}
