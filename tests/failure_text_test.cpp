#include "run/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include "fs/run_error.h"

TEST(SystemReason, IsRussianWhateverTheLocale) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "Нет такого файла или каталога"},
      {EACCES, "Отказано в доступе"},
      {ENOSPC, "На устройстве не осталось свободного места"},
      {EIO, "Ошибка ввода/вывода"},
      {EROFS, "Файловая система доступна только для чтения"},
      {EXDEV, "Неверная ссылка между устройствами"},
      {EDQUOT, "Превышена дисковая квота"},
      {EBADF, "Неправильный дескриптор файла"},
  };
  for (const auto& [err, text] : cases) EXPECT_EQ(systemReason(err), text) << err;
  // One no table has: the C library's Russian where it is installed, else its number.
  const std::string unknown = systemReason(4095);
  EXPECT_NE(unknown.find("4095"), std::string::npos) << unknown;
  EXPECT_EQ(unknown.find("rror"), std::string::npos) << unknown;
}

TEST(UnexpectedFailureText, LeadsWithARussianSentence) {
  EXPECT_EQ(unexpectedFailureText(std::bad_alloc()), "Не хватило памяти для книги");
  EXPECT_EQ(
      unexpectedFailureText(std::filesystem::filesystem_error(
          "directory iterator", "/b/книги", std::error_code(EACCES, std::generic_category()))),
      "Ошибка файловой системы с «/b/книги»: Отказано в доступе");
  EXPECT_EQ(unexpectedFailureText(std::system_error(EAGAIN, std::generic_category(), "thread")),
            "Системная ошибка: Ресурс временно недоступен");
  EXPECT_EQ(unexpectedFailureText(std::runtime_error("odd")),
            "Непредвиденная ошибка программы: odd");
}
