#include "window/error_text.h"

#include <QFile>

#include "run/run.h"

QString errorBoxText(const std::string& kind, const std::filesystem::path& program, int step,
                     const std::string& text) {
  // One call fills every place at once; a chain of arg() would read "%1" in a path as a place.
  return QString("Ошибка %1 в программе «%2», шаг %3 (%4).\n\n%5")
      .arg(QString::fromStdString(kind), QFile::decodeName(program.c_str()), QString::number(step),
           QString::fromStdString(stepDescription(step)), QString::fromStdString(text));
}
