#include "qt_run_ui.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "error_text.h"

namespace {

QString fromLocal(const std::string& text) { return QString::fromUtf8(text); }

// Qt's dialog reads a typed name holding '"' as a list of quoted names; this one takes a
// single typed name whole.
class SourceDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // Returns the file accepted, or "" when the dialog was cancelled.
  QString chosen() const { return chosen_; }

 protected:
  void accept() override {
    // The name field is the dialog's own; without it, Qt's reading is all there is.
    auto typed = findChild<QLineEdit*>("fileNameEdit");
    if (typed == nullptr || !typed->text().contains('"')) {
      QFileDialog::accept();
      if (result() == QDialog::Accepted) chosen_ = selectedFiles().value(0);
      return;
    }
    QString path = directory().absoluteFilePath(typed->text());
    if (QFileInfo(path).isDir()) {
      setDirectory(path);
      typed->clear();
      return;
    }
    chosen_ = path;
    QDialog::accept();
  }

 private:
  QString chosen_;
};

}  // namespace

QtRunUi::QtRunUi(std::filesystem::path program)
    : program_(std::move(program)), frmSplash(screenTextHeight()) {
  frmSplash.setRange(0, kProgressMaximum);
  frmSplash.showCentred();
}

void QtRunUi::showStage(const std::string& text) { frmSplash.showStage(fromLocal(text)); }

void QtRunUi::showPosition(int position) { frmSplash.setPosition(position); }

std::string QtRunUi::chooseSource(const std::filesystem::path& folder) {
  SourceDialog dialog(&frmSplash);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile accepts a typed name that does not exist; the run answers it with its own message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QFile::decodeName(folder.c_str()));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
  return QFile::encodeName(dialog.chosen()).toStdString();
}

void QtRunUi::showMessage(Message message) {
  MessageText shown = messageText(message);
  QMessageBox box(QMessageBox::Information, fromLocal(shown.caption), fromLocal(shown.text),
                  QMessageBox::Ok, &frmSplash);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtRunUi::showFailure(const std::string& kind, int step, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, "Application Error",
                  errorBoxText(kind, program_, step, text), QMessageBox::Ok, &frmSplash);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
