#include "window/source_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "fs/virtual_folder.h"
#include "window/name_icon_provider.h"
#include "window/window_settings.h"

namespace {

constexpr char kLastFolderKey[] = "dialog/lastFolder";
// The dialog's own layout is made for a screen where this font measures 13 pixels (96 dpi).
constexpr int kBaseTextHeight = 13;
constexpr int kBaseWidth = 780;
constexpr int kBaseHeight = 440;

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

  void showEvent(QShowEvent* event) override {
    QFileDialog::showEvent(event);
    // After the dialog has laid itself out and read back its saved column widths.
    QTimer::singleShot(0, this, [this] { widenColumns(); });
  }

 private:
  // Qt sizes the columns for English headings; ours are longer, and grow with the font.
  void widenColumns() {
    auto view = findChild<QTreeView*>("treeView");
    if (view == nullptr) return;
    QHeaderView* header = view->header();
    for (int i = 1; i < header->count(); ++i)
      header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
  }

  QString chosen_;
};

// Returns true when folder may be opened in: it is there, and no file system of the kernel's
// own, whose files the list could block on.
bool mayOpenIn(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() &&
         !isVirtualFolder(QFile::encodeName(folder).toStdString());
}

// Returns the folder to open: the last source's, while it may be opened in, else first.
QString startFolder(const QString& first) {
  const QString last = QSettings(kSettingsName, kSettingsName).value(kLastFolderKey).toString();
  return mayOpenIn(last) ? last : first;
}

void rememberFolderOf(const QString& file) {
  const QFileInfo taken(file);
  if (!taken.isFile() || !mayOpenIn(taken.absolutePath())) return;
  QSettings(kSettingsName, kSettingsName).setValue(kLastFolderKey, taken.absolutePath());
}

}  // namespace

QString askSourceFile(QWidget* parent, const QString& firstFolder, int textHeight) {
  // Declared first, so that it outlives the dialog that uses it.
  NameIconProvider icons;
  SourceDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile accepts a typed name that does not exist; the run answers it with its own message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(
      {"Книги (*.txt *.fb2 *.fb2.zip *.epub *.html *.htm *.xhtml *.docx *.odt)", "Все файлы (*)"});
  dialog.setDirectory(startFolder(firstFolder));
  dialog.resize(kBaseWidth * textHeight / kBaseTextHeight,
                kBaseHeight * textHeight / kBaseTextHeight);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
  rememberFolderOf(dialog.chosen());
  return dialog.chosen();
}
