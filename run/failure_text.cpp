#include "run/failure_text.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "fs/run_error.h"

std::string unexpectedFailureText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
      dynamic_cast<const std::length_error*>(&error) != nullptr)
    return "Не хватило памяти для книги";
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    std::string text = "Ошибка файловой системы";
    if (!fs->path1().empty()) text += " с " + quotedPath(fs->path1());
    return text + ": " + systemReason(fs->code().value());
  }
  if (const auto* system = dynamic_cast<const std::system_error*>(&error);
      system != nullptr && (system->code().category() == std::generic_category() ||
                            system->code().category() == std::system_category()))
    return "Системная ошибка: " + systemReason(system->code().value());
  return std::string("Непредвиденная ошибка программы: ") + error.what();
}
