#pragma once

#include <string>

// Stage texts and messages, as the user sees them.
namespace texts {
inline constexpr char kConnecting[] = "Подключение к текстовому файлу";
inline constexpr char kConverting[] = "Преобразование документа";
inline constexpr char kSplitting[] = "Разбивка на куски по 15kb";
inline constexpr char kPreparing[] = "Поготовка к записи в конечный файл";
inline constexpr char kWriting[] = "Запись в конечный файл";
inline constexpr char kForming[] = "Формирование папки с книгой";
inline constexpr char kDeleting[] = "Удаление временных файлов";
inline constexpr char kFinishing[] = "Завершение работы";
}  // namespace texts

// Every box the run shows: the refusals, then the final message.
enum class Message {
  NoSource,            // M1: no existing file chosen
  BookExists,          // M2: the book folder is there already
  ControlInName,       // the file name holds control characters
  NameTooLong,         // the file name is longer than the book's names allow
  TooLarge,            // the source is too large for a book
  SourceIsBookFolder,  // the book's folder would be the source file itself
  SizeUnknown,         // the source says it is empty yet has content
  Done,                // M3: the book is made; its text is finalText's
};

struct MessageText {
  const char* text;
  const char* caption;
};

// Returns the text and caption of message.
MessageText messageText(Message message);

// Returns the final message's text for a book made in folder, as the user would type it.
std::string finalText(const std::string& folder);

// The final box's second button, shown where a file manager can open the book's folder.
inline constexpr char kOpenFolder[] = "Открыть папку";
