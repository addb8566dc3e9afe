#include "window_settings.h"

#include <QSettings>

#include "book_settings.h"

void rememberMaxJar(int64_t maxJar) {
  QSettings(kSettingsName, kSettingsName)
      .setValue(kMaxJarSetting, QString::fromStdString(jarSizeSetting(maxJar)));
}
