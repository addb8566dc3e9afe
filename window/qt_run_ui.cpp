#include "window/qt_run_ui.h"

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

#include "cli/book_settings.h"
#include "run/book_folder.h"
#include "run/program_folder.h"
#include "run/signals.h"
#include "window/error_text.h"
#include "window/source_dialog.h"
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

QtRunUi::QtRunUi(std::filesystem::path program)
    : program_(std::move(program)), frmSplash(screenTextHeight()) {
  frmSplash.setRange(0, kProgressMaximum);
  frmSplash.showCentred();
}

void QtRunUi::showStage(const std::string& text) { frmSplash.showStage(fromLocal(text)); }

void QtRunUi::showPosition(int position) { frmSplash.setPosition(position); }

std::string QtRunUi::chooseSource(const std::filesystem::path& folder) {
  const QString chosen =
      askSourceFile(&frmSplash, QFile::decodeName(folder.c_str()), screenTextHeight());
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
  QMessageBox box(shown.warning ? QMessageBox::Warning : QMessageBox::Information,
                  fromLocal(shown.caption), QFile::decodeName(text.c_str()), QMessageBox::Ok,
                  &frmSplash);
  open(box);
}

void QtRunUi::showExists(const RunEnd& end) {
  const MessageText shown = messageText(end.message);
  std::string text =
      std::string(shown.text) + "\n" + shownFolder(bookFolderOf(*state_), homeFolder());
  if (!end.whyKept.empty()) text += "\n" + keptLine(end.whyKept);
  QMessageBox box(QMessageBox::Information, fromLocal(shown.caption),
                  QFile::decodeName(text.c_str()), QMessageBox::Ok, &frmSplash);
  // Only a book folder is replaced, as --force does it: the old book stays until the new one
  // is whole.
  QPushButton* replace = nullptr;
  if (end.whyKept.empty())
    replace = box.addButton(fromLocal(kReplace), QMessageBox::DestructiveRole);
  open(box);
  if (replace != nullptr && box.clickedButton() == replace) again_ = state_->maxJar;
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
  QMessageBox box(QMessageBox::Information, fromLocal(messageText(Message::Done).caption),
                  QFile::decodeName(text.c_str()), QMessageBox::Ok, &frmSplash);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  const QString fileManager = QStandardPaths::findExecutable(kFileManager);
  QPushButton* openFolder = nullptr;
  if (!fileManager.isEmpty())
    openFolder = box.addButton(fromLocal(kOpenFolder), QMessageBox::ActionRole);
  QPushButton* volumes = nullptr;
  if (tooLarge) volumes = box.addButton(fromLocal(kMakeVolumes), QMessageBox::ActionRole);
  open(box);
  // The folder goes as one argument, through no shell.
  if (openFolder != nullptr && box.clickedButton() == openFolder)
    QProcess::startDetached(fileManager, {QFile::decodeName(folder.c_str())});
  if (volumes != nullptr && box.clickedButton() == volumes) askVolumes();
}

void QtRunUi::askVolumes() {
  QStringList sizes;
  int current = 0;
  for (int64_t size : kVolumeSizes) {
    // Many phones take 1 MB: the size the box spoke of comes first to hand.
    if (size == kPhoneJarLimit) current = static_cast<int>(sizes.size());
    sizes << fromLocal(sizeText(size));
  }
  bool chosen = false;
  const QString size =
      QInputDialog::getItem(&frmSplash, fromLocal(kVolumesCaption), fromLocal(kVolumesQuestion),
                            sizes, current, false, &chosen);
  if (!chosen) return;
  const int64_t maxJar = kVolumeSizes[sizes.indexOf(size)];
  rememberMaxJar(maxJar);
  again_ = maxJar;
}

void QtRunUi::open(QMessageBox& box) {
  // The names in the box can be selected and copied, to type them elsewhere.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, "Application Error",
                  errorBoxText(kind, program_, step, text), QMessageBox::Ok, &frmSplash);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
