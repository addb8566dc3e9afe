/*
 * Shows a run through Qt: stage and position go to the status window, while the question for a
 * source and the messages open over it. The Done message branches off to showFinal(), which sets
 * made_ and reads state_ at that moment, so the run must have settled the book's names before
 * sending it.
 */
#include "qt_run_ui.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "book_folder.h"
#include "error_text.h"
#include "program_folder.h"
#include "source_dialog.h"

namespace {

constexpr char kFileManager[] = "xdg-open";

QString fromLocal(const std::string& text) { return QString::fromUtf8(text); }

}  // namespace

QtRunUi::QtRunUi(std::filesystem::path program, const RunState& state)
    : program_(std::move(program)), state_(state), frmSplash(screenTextHeight()) {
  // The bar takes the run's own scale, so showPosition() can pass positions on without converting
  // them.
  frmSplash.setRange(0, kProgressMaximum);
  frmSplash.showCentred();
}

void QtRunUi::showStage(const std::string& text) { frmSplash.showStage(fromLocal(text)); }

void QtRunUi::showPosition(int position) { frmSplash.setPosition(position); }

std::string QtRunUi::chooseSource(const std::filesystem::path& folder) {
  const QString chosen =
      askSourceFile(&frmSplash, QFile::decodeName(folder.c_str()), screenTextHeight());
  // The name goes back to the bytes the file system uses, since the run opens the file by them. An
  // empty choice stays empty, which the run ends with NoSource.
  return QFile::encodeName(chosen).toStdString();
}

void QtRunUi::showMessage(Message message) {
  if (message == Message::Done) return showFinal();
  MessageText shown = messageText(message);
  QMessageBox box(QMessageBox::Information, fromLocal(shown.caption), fromLocal(shown.text),
                  QMessageBox::Ok, &frmSplash);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtRunUi::showFinal() {
  made_ = true;
  const std::filesystem::path folder = bookFolderOf(state_);
  // The text contains a folder name, so the whole of it is decoded as file names are, not with
  // fromLocal().
  const QString text = QFile::decodeName(finalText(shownFolder(folder, homeFolder())).c_str());
  QMessageBox box(QMessageBox::Information, fromLocal(messageText(Message::Done).caption), text,
                  QMessageBox::Ok, &frmSplash);
  // The folder's name can be selected and copied, to type it elsewhere.
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.setDefaultButton(QMessageBox::Ok);
  // Qt finds an escape button by itself only when there is a single button or one with a
  // cancelling role. Once the folder button is added, Escape would do nothing without this.
  box.setEscapeButton(QMessageBox::Ok);
  const QString fileManager = QStandardPaths::findExecutable(kFileManager);
  QPushButton* open = nullptr;
  // Where no file manager is found the button is left out and open stays null, which the test
  // after exec() relies on.
  if (!fileManager.isEmpty()) open = box.addButton(fromLocal(kOpenFolder), QMessageBox::ActionRole);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  // The folder goes as one argument, through no shell.
  if (open != nullptr && box.clickedButton() == open)
    QProcess::startDetached(fileManager, {QFile::decodeName(folder.c_str())});
}

void QtRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, "Application Error",
                  errorBoxText(kind, program_, step, text), QMessageBox::Ok, &frmSplash);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
