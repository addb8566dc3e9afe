#include "run/given_source.h"

#include "fs/absolute_path.h"

std::filesystem::path absoluteFromStart(const std::string& path) {
  return path.empty() ? std::filesystem::path(path) : absolutePath(path);
}

GivenSourceUi::GivenSourceUi(RunUi& screen, std::string source, std::string typed)
    : screen_(screen), source_(std::move(source)), typed_(std::move(typed)) {
  paths_.add(source_, typed_);
}

void GivenSourceUi::showStage(const std::string& text) { screen_.showStage(text); }

void GivenSourceUi::showPosition(int position) { screen_.showPosition(position); }

std::string GivenSourceUi::chooseSource(const std::filesystem::path&) { return source_; }

void GivenSourceUi::showMessage(Message message) { showEnd(RunEnd{message}); }

void GivenSourceUi::showEnd(const RunEnd& end) {
  RunEnd shown = end;
  shown.sentence = paths_.apply(end.sentence);
  // Of several files given at once, the box must say which one it is about; M2 names the book's
  // folder instead, and the check's own words name the file already.
  const bool named =
      end.message == Message::Done || end.message == Message::BookExists || !end.sentence.empty();
  if (!named && !typed_.empty()) shown.file = normalTyped(typed_).string();
  screen_.showEnd(shown);
}

void GivenSourceUi::showFailure(const std::string& kind, int step, const std::string& text) {
  screen_.showFailure(kind, step, paths_.apply(text));
}
