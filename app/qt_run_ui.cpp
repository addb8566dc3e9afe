#include "qt_run_ui.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "frmSplashUnit.h"

namespace {

QString fromLocal(const std::string& text) { return QString::fromUtf8(text); }

}  // namespace

void QtRunUi::setProgressRange(int minimum, int maximum) {
  frmSplash->ProgressBar1->setMinimum(minimum);
  frmSplash->ProgressBar1->setMaximum(maximum);
}

void QtRunUi::setStageText(const std::string& text) { frmSplash->setStageText(fromLocal(text)); }

void QtRunUi::repaint() { frmSplash->repaint(); }

void QtRunUi::setPosition(int position) { frmSplash->setPosition(position); }

int QtRunUi::position() const { return frmSplash->ProgressBar1->value(); }

int QtRunUi::maximum() const { return frmSplash->ProgressBar1->maximum(); }

std::string QtRunUi::chooseFile(const std::filesystem::path& folder) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile accepts a typed name that does not exist; the run answers it with its own message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QFile::decodeName(folder.c_str()));
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

void QtRunUi::showMessage(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Information, fromLocal(caption), fromLocal(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void showErrorBox(const std::string& kind, const std::filesystem::path& program, int step,
                  const std::string& message) {
  QString text = QString("Ошибка %1 в программе «%2», шаг %3 (%4).\n\n%5")
                     .arg(fromLocal(kind), QFile::decodeName(program.c_str()))
                     .arg(step)
                     .arg(fromLocal(stepDescription(step)), fromLocal(message));
  QMessageBox box(QMessageBox::Critical, "Application Error", text, QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
