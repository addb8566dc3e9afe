#include "window/main_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace {

const QColor kBody(0x3A, 0x40, 0x4C);
const QColor kEdge(0x22, 0x26, 0x2E);
const QColor kScreen(0xE8, 0xF0, 0xD8);
const QColor kPage(0xFF, 0xFD, 0xF4);
const QColor kCover(0xB0, 0x3A, 0x2E);
const QColor kText(0x33, 0x55, 0xCC);
const QColor kKey(0xC8, 0xCC, 0xD4);

// The phone: a rounded body, its screen in the upper part, keys below it.
void drawPhone(QPainter& painter, qreal s, const QRectF& screen) {
  const QRectF body(s * 0.20, s * 0.03, s * 0.60, s * 0.94);
  painter.setPen(QPen(kEdge, std::max(1.0, s / 48)));
  painter.setBrush(kBody);
  painter.drawRoundedRect(body, s * 0.10, s * 0.10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kScreen);
  painter.drawRect(screen);
  // The keypad: three rows of three where they can be seen, else a single bar.
  painter.setBrush(kKey);
  const qreal top = screen.bottom() + s * 0.06, left = screen.left(), width = screen.width();
  if (s < 24) {
    painter.drawRect(QRectF(left, top, width, s * 0.12));
    return;
  }
  const qreal key = width / 4.2;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      painter.drawRoundedRect(
          QRectF(left + column * (width - key) / 2, top + row * key * 1.1, key, key * 0.8),
          key * 0.2, key * 0.2);
}

// The book on the screen: two pages open on a cover, lines of text on them.
void drawBook(QPainter& painter, qreal s, const QRectF& screen) {
  const QRectF cover = screen.adjusted(s * 0.03, s * 0.05, -s * 0.03, -s * 0.04);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kCover);
  painter.drawRect(cover);
  const qreal middle = cover.center().x();
  const QRectF left(cover.left() + s * 0.02, cover.top() + s * 0.02,
                    middle - cover.left() - s * 0.03, cover.height() - s * 0.04);
  const QRectF right(middle + s * 0.01, left.top(), left.width(), left.height());
  painter.setBrush(kPage);
  painter.drawRect(left);
  painter.drawRect(right);
  painter.setPen(QPen(kText, std::max(1.0, s / 40)));
  const int lines = s >= 64 ? 5 : s >= 32 ? 3 : 2;
  for (const QRectF& page : {left, right})
    for (int i = 0; i < lines; ++i) {
      const qreal y = page.top() + page.height() * (i + 1) / (lines + 1);
      painter.drawLine(QPointF(page.left() + page.width() * 0.15, y),
                       QPointF(page.right() - page.width() * 0.15, y));
    }
}

QPixmap drawIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  drawMainIcon(painter, size);
  return pixmap;
}

}  // namespace

void drawMainIcon(QPainter& painter, int size) {
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QRectF screen(s * 0.27, s * 0.12, s * 0.46, s * 0.42);
  drawPhone(painter, s, screen);
  drawBook(painter, s, screen);
}

QIcon mainIcon() {
  QIcon icon;
  for (int size : {128, 96, 72, 64, 48, 32, 24, 16}) icon.addPixmap(drawIcon(size));
  return icon;
}
