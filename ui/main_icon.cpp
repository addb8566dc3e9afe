/*
 * Draws a page with a folded corner and wavy lines of text, and builds the application icon from
 * it. Coordinates are fractions of the requested size, so each pixmap in the icon is drawn for its
 * own size rather than scaled from another.
 */
#include "main_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void drawMainIcon(QPainter& painter, int size) {
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const qreal left = s * 0.16, right = s * 0.84, top = s * 0.06, bottom = s * 0.94;
  const qreal fold = s * 0.22;

  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - fold, top);
  page.lineTo(right, top + fold);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  // The outline never gets thinner than one pixel: 96 gives 2, while 16 would give a third.
  painter.setPen(QPen(QColor(0x70, 0x80, 0xA0), std::max(1.0, s / 48)));
  painter.setBrush(QColor(0xF6, 0xF4, 0xEA));
  painter.drawPath(page);

  QPainterPath corner;
  corner.moveTo(right - fold, top);
  corner.lineTo(right - fold, top + fold);
  corner.lineTo(right, top + fold);
  corner.closeSubpath();
  painter.setBrush(QColor(0xD8, 0xD4, 0xC4));
  painter.drawPath(corner);

  painter.setPen(QPen(QColor(0x33, 0x55, 0xCC), std::max(1.0, s / 32)));
  painter.setBrush(Qt::NoBrush);
  // Small icons get fewer lines: 32 gets 4, 16 gets 3. The count must stay above 1, since the
  // spacing divides by lines - 1.
  const int lines = size >= 48 ? 6 : size >= 24 ? 4 : 3;
  const qreal first = top + fold + s * 0.08, last = bottom - s * 0.1;
  for (int i = 0; i < lines; ++i) {
    qreal y = first + (last - first) * i / (lines - 1);
    QPainterPath wave;
    wave.moveTo(left + s * 0.08, y);
    for (qreal x = left + s * 0.08; x < right - s * 0.08; x += s * 0.16)
      wave.quadTo(x + s * 0.04, y - s * 0.03, x + s * 0.08, y),
          wave.quadTo(x + s * 0.12, y + s * 0.03, x + s * 0.16, y);
    painter.drawPath(wave);
  }
}

namespace {

QPixmap drawPage(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's pixels are uninitialised, so clear them before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  drawMainIcon(painter, size);
  return pixmap;
}

}  // namespace

QIcon mainIcon() {
  QIcon icon;
  for (int size : {128, 96, 72, 64, 48, 32, 24, 16}) icon.addPixmap(drawPage(size));
  return icon;
}
