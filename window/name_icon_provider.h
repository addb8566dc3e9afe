#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// The file dialog's icons and types, told by the files' names alone. Qt's own provider reads a
// file to tell its type where the name does not, which blocks on a file such as /proc/kmsg, or
// on a slow network or FUSE folder: the list must never read what it lists.
class NameIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  // Returns the type the name of info says, invalid when it says none.
  QMimeType typeByName(const QFileInfo& info) const;

  QMimeDatabase types_;
};
