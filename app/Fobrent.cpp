// Fobrent: turns a text file into a book package for Java ME phones.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "main_icon.h"
#include "program_file.h"
#include "program_folder.h"
#include "qt_run_ui.h"
#include "run.h"
#include "run_error.h"

namespace {

// The status window is laid out in physical pixels at the screen's density; any scaling of
// Qt's own, which desktops set through these, would blur and resize it.
void neutraliseQtScaling() {
  for (const char* name :
       {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
        "QT_DEVICE_PIXEL_RATIO", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI",
        "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DPI_ADJUSTMENT_POLICY", "QT_WAYLAND_FORCE_DPI"})
    qunsetenv(name);
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

}  // namespace

int main(int, char** argv) {
  neutraliseQtScaling();
  // The program takes no arguments, so none reaches Qt either.
  int argc = 1;
  QApplication application(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator russian;
  if (russian.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&russian);
  application.setWindowIcon(mainIcon());

  QtRunUi ui(programFile());
  RunState state;
  try {
    const ProgramPlace place = findProgramPlace(programFile(), homeFolder());
    prepareProgramPlace(place);
    state.programFolder = place.folder;
    state.templateFile = place.templateFile;
    runConversion(ui, state);
  } catch (const RunError& error) {
    ui.showFailure(error.kind(), state.step, error.what());
    return 1;
  } catch (const std::exception& error) {
    ui.showFailure("Exception", state.step, error.what());
    return 1;
  }
  return 0;
}
