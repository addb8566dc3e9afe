#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "package/book_names.h"
#include "package/deflate_pool.h"
#include "package/splitter.h"
#include "run/run_texts.h"

// The run's end of the progress bar; its start is 0.
inline constexpr int kProgressMaximum = 200;

// How a run ended: the message of its last box, and what that box says beyond the message's
// own text.
struct RunEnd {
  RunEnd() = default;
  RunEnd(Message shown, std::string words = {}, std::string why = {})
      : message(shown), sentence(std::move(words)), whyKept(std::move(why)) {}

  Message message = Message::NoSource;
  // A refusal in the words of the check that made it, which name the file: they stand for the
  // message's own text. Empty for the others.
  std::string sentence;
  // Why the book folder that stands there may not be replaced (BookExists): "это файл", "это
  // ссылка", "в папке есть другие файлы: …". Empty when it holds a book that may.
  std::string whyKept;
  // The file the run was about, named on a line after the text when the screen was given it;
  // empty for the dialog's run, whose user has just chosen it.
  std::string file;
};

// What the run says to the user, and the one thing it asks: the source.
class RunUi {
 public:
  virtual ~RunUi() = default;
  // Shows text as the stage under way, in order with the positions around it.
  virtual void showStage(const std::string& text) = 0;
  // Shows position, 0 to kProgressMaximum; cheap when unchanged.
  virtual void showPosition(int position) = 0;
  // Returns the file the user chose or typed, asked for in folder; "" if cancelled.
  virtual std::string chooseSource(const std::filesystem::path& folder) = 0;
  // Shows message; returns when the user has closed it.
  virtual void showMessage(Message message) = 0;
  // Shows how the run ended; returns when the user has closed it. A screen that has nothing more
  // to say than the message shows that alone.
  virtual void showEnd(const RunEnd& end) { showMessage(end.message); }
  // Shows the failure that ended the run at step: kind names what failed, text says why.
  virtual void showFailure(const std::string& kind, int step, const std::string& text) = 0;
};

// The run's state, one per process.
struct RunState {
  std::filesystem::path programFolder;  // where the dialog opens and a relative name resolves
  // The archive every book starts from.
  std::filesystem::path templateFile = kTemplateName;
  // The folder that collects the book folders; empty for out/ in the program folder, beside
  // which the run then works. And the level the jar is packed at.
  std::filesystem::path outFolder;
  int packLevel = kPackLevel;
  unsigned packThreads = 0;  // threads the run works on; 0 for every core (poolThreads)
  bool replaceBook = false;  // a book folder already there is replaced once the new book is whole
  int64_t maxJar = 0;        // the largest jar of a volume; 0 makes one jar of the book
  std::string sourcePath;         // as the dialog returned it
  BookNames names;                // the book's name and every name formed from it
  SplitResult split;              // source size, last chunk index, chunk fill
  std::vector<int64_t> jarSizes;  // the size of each jar made, one per volume
  int step = 0;                   // the step under way, named when an error ends the run
};

// Returns the file-name part of path: everything after the last '/'.
std::string bookNameOf(const std::string& path);

// Returns a short description of run step n, for the error box.
std::string stepDescription(int step);

// Performs one conversion from the dialog to the final message, writing only in a work folder of
// its own until the book is put in place; returns how it ended, once shown. Throws RunError, after
// taking back what it wrote. Ends the program on SIGTERM, SIGINT or SIGHUP once it has taken back
// what it wrote; a signal that comes once the book is in place lets it end as made
// (signalAfterBook).
RunEnd runConversion(RunUi& ui, RunState& state);
