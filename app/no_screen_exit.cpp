#include "no_screen_exit.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "window_module.h"

namespace {

constexpr char kNoScreen[] = "не удалось открыть окно: нет связи с экраном\n";

QtMessageHandler previous = nullptr;
const char* startedAs = "";

// A fatal message while the application starts is the platform's: no plugin reached a screen.
void endWithoutScreen(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) return previous(type, context, text);
  std::fputs("fobrent: ", stderr);
  if (*startedAs) std::fprintf(stderr, "%s: ", startedAs);
  std::fputs(kNoScreen, stderr);
  std::fputs(kNoWindowHint, stderr);
  // Nothing is written yet, and Qt is half built: leave at once.
  std::_Exit(1);
}

}  // namespace

NoScreenExit::NoScreenExit(const char* option) {
  startedAs = option;
  previous = qInstallMessageHandler(endWithoutScreen);
}

NoScreenExit::~NoScreenExit() { qInstallMessageHandler(previous); }
