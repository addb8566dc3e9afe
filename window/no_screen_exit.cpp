#include "window/no_screen_exit.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/window_module.h"

namespace {

constexpr char kNoScreen[] = "не удалось открыть окно: нет связи с экраном\n";

struct Held {
  QtMsgType type;
  std::string category;
  QString text;
};

QtMessageHandler previous = nullptr;
const char* startedAs = "";
// What Qt says while it starts, held: its English report of a missing screen must not come
// before our own message, and anything else is passed on once it has started.
std::vector<Held> held;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.category != nullptr ? context.category : "", text});
    return;
  }
  // A fatal message while the application starts is the platform's: no plugin reached a screen.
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
  previous = qInstallMessageHandler(holdOrEnd);
}

NoScreenExit::~NoScreenExit() {
  qInstallMessageHandler(previous);
  for (const Held& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
    if (previous != nullptr)
      previous(message.type, context, message.text);
    else
      std::fprintf(stderr, "%s\n", qPrintable(message.text));
  }
  held.clear();
}
