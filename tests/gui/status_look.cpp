// Draws the status window alone, at a stage text and a bar position, and saves its pixels as the
// X server holds them: how the program's window must look at that point of its run.
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "window/frmSplashUnit.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 4) return std::fputs("usage: status_look PNG STAGE POSITION\n", stderr), 2;
  TfrmSplash window(screenTextHeight());
  window.setRange(0, 200);
  window.showCentred();
  window.showStage(QString::fromUtf8(argv[2]));
  window.setPosition(std::atoi(argv[3]));
  return window.screen()->grabWindow(window.winId()).save(argv[1], "PNG") ? 0 : 1;
}
