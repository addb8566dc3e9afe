#include "window/error_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* what;
  const char* kind;
  const char* program;
  // Also decides the phrase in brackets after the number: 12 gives «копирование шаблона», 8 gives
  // «создание рабочей папки».
  int step;
  const char* text;
  const char* expected;
};

TEST(ErrorBoxText, TakesEveryPartAsItIs) {
  const Case cases[] = {
      {"plain", "FileCopyError", "/opt/fobrent/fobrent", 12,
       "Не удалось скопировать «/opt/fobrent/Fobrent.jar»: Нет такого файла или каталога",
       "Ошибка FileCopyError в программе «/opt/fobrent/fobrent», шаг 12 (копирование шаблона)."
       "\n\nНе удалось скопировать «/opt/fobrent/Fobrent.jar»: Нет такого файла или каталога"},
      // A place marker in one part must not take in the parts after it.
      {"markers in the paths", "FileCreateError", "/home/u/скидка 50%1/fobrent", 10,
       "Не удалось создать «/home/u/скидка 50%1/0»: %2 %5 %%3",
       "Ошибка FileCreateError в программе «/home/u/скидка 50%1/fobrent», шаг 10 (разбивка на "
       "куски).\n\nНе удалось создать «/home/u/скидка 50%1/0»: %2 %5 %%3"},
      {"a marker in the kind", "%3", "/p/%1", 8, "%4%1",
       "Ошибка %3 в программе «/p/%1», шаг 8 (создание рабочей папки).\n\n%4%1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorBoxText(c.kind, c.program, c.step, c.text).toStdString(), c.expected) << c.what;
}

}  // namespace
