// Fobrent: turns a text file into a book package for Java ME phones.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "frmSplashUnit.h"
#include "main_icon.h"
#include "program_file.h"
#include "qt_run_ui.h"
#include "run.h"
#include "run_error.h"

int main(int, char** argv) {
  // The status window is laid out in physical pixels; Qt's own scaling would blur that.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  // The program takes no arguments, so none reaches Qt either.
  int argc = 1;
  QApplication application(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator russian;
  if (russian.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&russian);
  application.setWindowIcon(mainIcon());

  createSplash();
  QtRunUi ui;
  RunState state;
  state.programFolder = programFile().parent_path();
  try {
    runConversion(ui, state);
  } catch (const RunError& error) {
    showErrorBox(error.kind(), programFile(), state.step, error.what());
    return 1;
  } catch (const std::exception& error) {
    showErrorBox("Exception", programFile(), state.step, error.what());
    return 1;
  }
  return 0;
}
