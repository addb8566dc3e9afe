#include "window/name_icon_provider.h"

#include <QFileInfo>

QMimeType NameIconProvider::typeByName(const QFileInfo& info) const {
  const QList<QMimeType> named = types_.mimeTypesForFileName(info.fileName());
  return named.isEmpty() ? QMimeType() : named.first();
}

QIcon NameIconProvider::icon(const QFileInfo& info) const {
  // Telling a folder asks the file system, as listing does; reading is never needed.
  if (info.isDir()) return icon(QAbstractFileIconProvider::Folder);
  const QMimeType named = typeByName(info);
  if (named.isValid()) {
    const QIcon themed =
        QIcon::fromTheme(named.iconName(), QIcon::fromTheme(named.genericIconName()));
    if (!themed.isNull()) return themed;
  }
  return icon(QAbstractFileIconProvider::File);
}

QString NameIconProvider::type(const QFileInfo& info) const {
  if (info.isDir()) return "Папка";
  const QMimeType named = typeByName(info);
  return named.isValid() && !named.comment().isEmpty() ? named.comment() : "Файл";
}
