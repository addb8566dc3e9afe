// Drives the status window's bar through every position on a real X server: each position is
// on screen as a full repaint would draw it, and a position that changes no pixel paints nothing.
#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QScreen>
#include <cstdio>

#include "window/frmSplashUnit.h"

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Returns the bar's pixels as the X server holds them.
QImage onScreen(const QWidget& window, const QWidget& bar) {
  QRect at = bar.geometry();
  return window.screen()
      ->grabWindow(window.winId(), at.x(), at.y(), at.width(), at.height())
      .toImage();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TfrmSplash window(screenTextHeight());
  window.setRange(0, 200);
  window.showCentred();
  window.showStage("Разбивка на куски по 15kb");
  auto bar = window.findChild<QProgressBar*>("ProgressBar1");
  if (bar == nullptr) return std::puts("FAIL: no ProgressBar1"), 1;
  PaintCounter counter;
  bar->installEventFilter(&counter);

  int paintsWhenSet = 0, looks = 0;
  QImage last;
  for (int position = 1; position <= 200; ++position) {
    int before = counter.paints;
    window.setPosition(position);
    paintsWhenSet += counter.paints - before;
    QImage shown = onScreen(window, *bar);
    bar->repaint();
    QImage full = onScreen(window, *bar);
    if (shown != full)
      return std::printf("FAIL: position %d is not on screen as a repaint draws it\n", position), 1;
    if (full != last) ++looks;
    last = full;
  }
  // Every paint showed a change, and the 200 positions give only a few dozen looks.
  if (paintsWhenSet > looks || looks > 60)
    return std::printf("FAIL: %d paints for %d looks of the bar\n", paintsWhenSet, looks), 1;
  std::printf("ok: 200 positions, %d looks, %d paints\n", looks, paintsWhenSet);
  return 0;
}
