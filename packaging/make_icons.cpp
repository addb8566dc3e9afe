// Writes the program's own drawn icon as hicolor theme files: FOLDER/NxN/apps/NAME.png.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "main_icon.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FOLDER NAME SIZE...\n", argv[0]);
    return 2;
  }
  // Drawing needs a GUI application, never a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const QIcon icon = mainIcon();
  for (int i = 3; i < argc; ++i) {
    const int side = QString::fromLatin1(argv[i]).toInt();
    // Only the sizes the icon is drawn in: a scaled-up picture would look blurred in menus.
    if (!icon.availableSizes().contains(QSize(side, side))) {
      std::fprintf(stderr, "%s: the icon is not drawn at %s pixels\n", argv[0], argv[i]);
      return 1;
    }
    const QString apps = QString("%1/%2x%2/apps").arg(folder).arg(side);
    const QString file = apps + "/" + name + ".png";
    if (!QDir().mkpath(apps) || !icon.pixmap(side, side).save(file, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
      return 1;
    }
  }
  return 0;
}
