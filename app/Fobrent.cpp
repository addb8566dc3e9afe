// Fobrent: turns a text file into a book package for Java ME phones.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "command_line.h"
#include "command_run.h"
#include "main_icon.h"
#include "program_file.h"
#include "program_run.h"
#include "qt_run_ui.h"
#include "run.h"
#include "signals.h"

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

int main(int argc, char** argv) {
  installSignalHandling();
  // Read before any window or display is touched: the command line needs neither.
  const CommandLine command = parseCommandLine({argv + 1, argv + argc});
  if (command.action != CommandLine::Action::Dialog) return runCommandLine(command);

  neutraliseQtScaling();
  // The dialog's start takes no arguments, so none reaches Qt either.
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator russian;
  if (russian.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&russian);
  application.setWindowIcon(mainIcon());

  QtRunUi ui(programFile());
  RunState state;
  return runInProgramPlace(ui, state);
}
