#include "window/qt_run_ui.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

#include "cli/book_settings.h"
#include "run/book_folder.h"
#include "run/program_folder.h"
#include "run/signals.h"
#include "window/error_text.h"
#include "window/status_screen.h"
#include "window/window_settings.h"

namespace {

constexpr char kFileManager[] = "xdg-open";

QString fromLocal(const std::string& text) { return QString::fromUtf8(text); }

// Returns true when a jar of sizes is larger than many phones take.
bool overPhoneLimit(const std::vector<int64_t>& sizes) {
  return std::any_of(sizes.begin(), sizes.end(),
                     [](int64_t size) { return size > kPhoneJarLimit; });
}

}  // namespace

QtRunUi::QtRunUi(StatusScreen& screen, std::filesystem::path program)
    : screen_(screen), program_(std::move(program)) {
  screen_.openWindow();
}

QtRunUi::~QtRunUi() { screen_.closeWindow(); }

void QtRunUi::showStage(const std::string& text) { screen_.showStage(fromLocal(text)); }

void QtRunUi::showPosition(int position) { screen_.showPosition(position); }

std::string QtRunUi::chooseSource(const std::filesystem::path& folder) {
  const QString chosen = screen_.askSource(QFile::decodeName(folder.c_str()));
  return QFile::encodeName(chosen).toStdString();
}

void QtRunUi::showMessage(Message message) { showEnd(RunEnd{message}); }

void QtRunUi::showEnd(const RunEnd& end) {
  if (end.message == Message::Done) return showFinal();
  if (end.message == Message::BookExists) return showExists(end);
  showRefusal(end);
}

std::optional<int64_t> QtRunUi::takeAgain() { return std::exchange(again_, std::nullopt); }

void QtRunUi::showRefusal(const RunEnd& end) {
  const MessageText shown = messageText(end.message);
  std::string text = end.sentence.empty() ? shown.text : end.sentence;
  // A refusal of our own names the file it is about, chosen or given; M1 after a cancel stays
  // as it has always been.
  std::string file = end.file;
  if (file.empty() && shown.warning && end.sentence.empty() && state_ != nullptr &&
      !state_->sourcePath.empty())
    file = shownFile(state_->sourcePath, homeFolder());
  if (!file.empty()) text += "\n" + file;
  screen_.ask(BoxText(shown.warning ? QMessageBox::Warning : QMessageBox::Information,
                      fromLocal(shown.caption), QFile::decodeName(text.c_str())));
}

void QtRunUi::showExists(const RunEnd& end) {
  const MessageText shown = messageText(end.message);
  std::string text =
      std::string(shown.text) + "\n" + shownFolder(bookFolderOf(*state_), homeFolder());
  if (!end.whyKept.empty()) text += "\n" + keptLine(end.whyKept);
  BoxText box(QMessageBox::Information, fromLocal(shown.caption), QFile::decodeName(text.c_str()));
  // Only a book folder is replaced, as --force does it: the old book stays until the new one
  // is whole.
  if (end.whyKept.empty())
    box.buttons.push_back({fromLocal(kReplace), QMessageBox::DestructiveRole});
  if (screen_.ask(box) && end.whyKept.empty()) again_ = state_->maxJar;
}

void QtRunUi::showFinal() {
  made_ = true;
  const std::filesystem::path folder = bookFolderOf(*state_);
  // The signal asked the program to end, and the book is whole: it is told without a box to
  // wait for.
  if (signalAfterBook() != 0) {
    std::fprintf(stderr, "fobrent: книга готова: «%s»\n", folder.c_str());
    return;
  }
  std::string text =
      finalText(shownFolder(folder, homeFolder())) + "\n" + jarSizeLine(state_->jarSizes);
  // The window's volumes come from the setting alone: the user sees why the book came in them.
  if (state_->maxJar > 0)
    text += "\nТома " +
            volumesSettingText(state_->maxJar, shownFile(settingsFile(homeFolder()), homeFolder()));
  const bool tooLarge = overPhoneLimit(state_->jarSizes);
  if (tooLarge) text += std::string("\n") + kPhoneLimitNote;
  BoxText box(QMessageBox::Information, fromLocal(messageText(Message::Done).caption),
              QFile::decodeName(text.c_str()));
  box.okFirst = true;
  const QString fileManager = QStandardPaths::findExecutable(kFileManager);
  std::optional<size_t> openFolder, volumes;
  if (!fileManager.isEmpty()) {
    openFolder = box.buttons.size();
    box.buttons.push_back({fromLocal(kOpenFolder), QMessageBox::ActionRole});
  }
  if (tooLarge) {
    volumes = box.buttons.size();
    box.buttons.push_back({fromLocal(kMakeVolumes), QMessageBox::ActionRole});
  }
  const std::optional<size_t> clicked = screen_.ask(box);
  // The folder goes as one argument, through no shell.
  if (clicked && clicked == openFolder)
    QProcess::startDetached(fileManager, {QFile::decodeName(folder.c_str())});
  if (clicked && clicked == volumes) askVolumes();
}

void QtRunUi::askVolumes() {
  QStringList sizes;
  int current = 0;
  for (int64_t size : kVolumeSizes) {
    // Many phones take 1 MB: the size the box spoke of comes first to hand.
    if (size == kPhoneJarLimit) current = static_cast<int>(sizes.size());
    sizes << fromLocal(sizeText(size));
  }
  const std::optional<qsizetype> chosen =
      screen_.askItem(fromLocal(kVolumesCaption), fromLocal(kVolumesQuestion), sizes, current);
  if (!chosen) return;
  const int64_t maxJar = kVolumeSizes[*chosen];
  rememberMaxJar(maxJar);
  again_ = maxJar;
}

void QtRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  BoxText box(QMessageBox::Critical, "Application Error", errorBoxText(kind, program_, step, text));
  // Left as Qt makes it: the box stands for the system's own box of an uncaught error.
  box.selectable = false;
  screen_.ask(box);
}
