#include "window/window_settings.h"

#include <QSettings>

#include "cli/book_settings.h"

void rememberMaxJar(int64_t maxJar) {
  QSettings(kSettingsName, kSettingsName)
      .setValue(kMaxJarSetting, QString::fromStdString(jarSizeSetting(maxJar)));
}
