// Writes the program's own drawn icon as hicolor theme files: FOLDER/NxN/apps/NAME.png for each
// SIZE, and FOLDER/scalable/apps/NAME.svg for "scalable".
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "window/main_icon.h"

namespace {

// The drawing's own size for the scalable icon: the largest whose lines it draws in full.
constexpr int kScalableSide = 128;

bool writePng(const QString& apps, const QString& name, int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawMainIcon(painter, side);
  painter.end();
  return QDir().mkpath(apps) && image.save(apps + "/" + name + ".png", "PNG");
}

bool writeSvg(const QString& apps, const QString& name) {
  if (!QDir().mkpath(apps)) return false;
  QSvgGenerator svg;
  svg.setFileName(apps + "/" + name + ".svg");
  svg.setSize(QSize(kScalableSide, kScalableSide));
  svg.setViewBox(QRect(0, 0, kScalableSide, kScalableSide));
  svg.setTitle("Fobrent");
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  drawMainIcon(painter, kScalableSide);
  return painter.end();
}

}  // namespace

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
  for (int i = 3; i < argc; ++i) {
    const QString size = QString::fromLatin1(argv[i]);
    const bool scalable = size == "scalable";
    const int side = size.toInt();
    if (!scalable && side <= 0) {
      std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
      return 2;
    }
    const QString apps =
        scalable ? folder + "/scalable/apps" : QString("%1/%2x%2/apps").arg(folder).arg(side);
    if (!(scalable ? writeSvg(apps, name) : writePng(apps, name, side))) {
      std::fprintf(stderr, "%s: cannot write the %s icon in %s\n", argv[0], argv[i],
                   qPrintable(apps));
      return 1;
    }
  }
  return 0;
}
