#include "fs/run_error.h"

#include <locale.h>

#include <cerrno>
#include <cstring>

#include "fs/absolute_path.h"

namespace {

// The system's reasons the program meets, in Russian whatever the locale: the C library has
// them in Russian only where its translations and a Russian locale are installed.
struct Reason {
  int err;
  const char* text;
};
constexpr Reason kReasons[] = {
    {EPERM, "Операция не позволена"},
    {ENOENT, "Нет такого файла или каталога"},
    {ESRCH, "Нет такого процесса"},
    {EINTR, "Прерван системный вызов"},
    {EIO, "Ошибка ввода/вывода"},
    {ENXIO, "Нет такого устройства или адреса"},
    {E2BIG, "Слишком длинный список аргументов"},
    {EBADF, "Неправильный дескриптор файла"},
    {ECHILD, "Нет дочерних процессов"},
    {EAGAIN, "Ресурс временно недоступен"},
    {ENOMEM, "Не хватает памяти"},
    {EACCES, "Отказано в доступе"},
    {EFAULT, "Неправильный адрес"},
    {EBUSY, "Устройство или ресурс занято"},
    {EEXIST, "Файл существует"},
    {EXDEV, "Неверная ссылка между устройствами"},
    {ENODEV, "Нет такого устройства"},
    {ENOTDIR, "Это не каталог"},
    {EISDIR, "Это каталог"},
    {EINVAL, "Недопустимый аргумент"},
    {ENFILE, "Слишком много открытых файлов в системе"},
    {EMFILE, "Слишком много открытых файлов"},
    {ETXTBSY, "Текстовый файл занят"},
    {EFBIG, "Файл слишком велик"},
    {ENOSPC, "На устройстве не осталось свободного места"},
    {ESPIPE, "Недопустимая операция смещения"},
    {EROFS, "Файловая система доступна только для чтения"},
    {EMLINK, "Слишком много ссылок"},
    {EPIPE, "Обрыв канала"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ENOLCK, "Нет доступных блокировок"},
    {ENOSYS, "Функция не реализована"},
    {ENOTEMPTY, "Каталог не пуст"},
    {ELOOP, "Слишком много уровней символических ссылок"},
    {EOVERFLOW, "Значение слишком велико для определённого типа данных"},
    {EOPNOTSUPP, "Операция не поддерживается"},
    {ETIMEDOUT, "Время ожидания соединения истекло"},
    {ESTALE, "Устаревший дескриптор файла"},
    {EDQUOT, "Превышена дисковая квота"},
    {ENOMEDIUM, "Носитель не найден"},
    {ECANCELED, "Операция отменена"},
    {EREMOTEIO, "Ошибка удалённого ввода/вывода"},
};

// Returns the C library's Russian text for err, or "" when it has none here.
std::string libraryReason(int err) {
  const locale_t russian = ::newlocale(LC_MESSAGES_MASK, "ru_RU.UTF-8", locale_t{});
  if (russian == locale_t{}) return "";
  std::string text = ::strerror_l(err, russian);
  ::freelocale(russian);
  // Untranslated, it is the English text, all ASCII.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return text;
  return "";
}

}  // namespace

RunError::RunError(std::string kind, const std::string& message, int err)
    : std::runtime_error(message), kind_(std::move(kind)), code_(err) {}

std::string systemReason(int err) {
  for (const Reason& reason : kReasons)
    if (reason.err == err) return reason.text;
  if (std::string text = libraryReason(err); !text.empty()) return text;
  return "системная ошибка " + std::to_string(err);
}

std::string quotedPath(const std::filesystem::path& path) {
  return "«" + absolutePath(path).lexically_normal().string() + "»";
}

RunError fileError(const std::string& kind, const std::string& what,
                   const std::filesystem::path& path, int err) {
  return RunError(kind, what + " " + quotedPath(path) + ": " + systemReason(err), err);
}
