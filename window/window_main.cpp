// The window's side of Fobrent: Qt starts here, and only here.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <memory>
#include <optional>

#include "run/given_source.h"
#include "run/signals.h"
#include "window/main_icon.h"
#include "window/no_screen_exit.h"
#include "window/status_screen.h"
#include "window/window_book.h"
#include "window/window_module.h"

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

// The dialog's run: one book of the file the user chooses.
int runDialog(StatusScreen& screen) { return makeBookInWindow(screen).code; }

// The dialog's run for each file in turn, with the file given instead of chosen. Returns 0
// only when every file became a book, so that a launcher or a script can tell.
int runGiven(StatusScreen& screen, const std::vector<std::string>& files) {
  std::vector<std::filesystem::path> sources;
  for (const std::string& file : files) sources.push_back(absoluteFromStart(file));
  bool all = true;
  for (size_t i = 0; i < sources.size(); ++i) {
    const WindowBook book = makeBookInWindow(screen, sources[i].string(), files[i]);
    all = book.code == 0 && book.made && all;
    // A signal once the book was in place: it is made, and no other is begun.
    if (signalAfterBook() != 0) return all && i + 1 == sources.size() ? 0 : 1;
  }
  return all ? 0 : 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fobrent_window_main(
    int argc, char** argv, const WindowRequest* request) {
  (void)argc;
  // The run's signal watch is this module's own copy of it: its handler must be the one
  // installed, or a signal would go by unnoticed while a book is being written.
  installSignalHandling();
  neutraliseQtScaling();
  // The arguments are ours, so none reaches Qt.
  int qtArgc = 1;
  std::optional<NoScreenExit> noScreen(std::in_place, request->window ? "--window" : "");
  // The window class that the menu entry's StartupWMClass names.
  QApplication::setApplicationName("Fobrent");
  QApplication application(qtArgc, argv);
  noScreen.reset();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator russian;
  if (russian.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&russian);
  application.setWindowIcon(mainIcon());

  // The books are made on a thread of their own while this one serves the windows: they
  // repaint, move and answer the window manager however long a book takes. Windows come and go
  // between books; only the run's end ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  StatusScreen screen;
  const std::vector<std::string> files(request->files, request->files + request->fileCount);
  int code = 1;
  const std::unique_ptr<QThread> run(
      QThread::create([&] { code = files.empty() ? runDialog(screen) : runGiven(screen, files); }));
  QObject::connect(run.get(), &QThread::finished, &application, &QCoreApplication::quit);
  run->start();
  application.exec();
  run->wait();
  return code;
}
