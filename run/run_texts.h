#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  NotABook,            // a file of a kind that holds no book text: a PDF, an image
  UnreadableDocument,  // a document that cannot be read: damaged, encrypted, a zip bomb
  Done,                // M3: the book is made; its text is finalText's
};

struct MessageText {
  const char* text;
  const char* caption;
  // The warning icon: a refusal of our own. M1, M2 and M3 have the information icon, as ever.
  bool warning;
};

// Returns the text and caption of message.
MessageText messageText(Message message);

// Returns true for a refusal that ends the dialog's run with exit code 1, as the failures these
// refusals used to be did: a file that is no book, a document that cannot be read.
bool failsRun(Message message);

// Returns the final message's text for a book made in folder, as the user would type it.
std::string finalText(const std::string& folder);

// The final box's second button, shown where a file manager can open the book's folder.
inline constexpr char kOpenFolder[] = "Открыть папку";

// Returns size for people, never less than it is: "850 байт", "290 КБ", "1,2 МБ", "2 МБ" (K 1024
// bytes, M 1048576).
std::string sizeText(int64_t bytes);

// Returns the word for count volumes: 1 том, 2 тома, 5 томов.
const char* volumesWord(size_t count);

// Returns the final box's line of the jars' sizes: "jar 1,2 МБ", or for volumes their count and
// the sizes they range over: "3 тома, jar 290–300 КБ".
std::string jarSizeLine(const std::vector<int64_t>& sizes);

// The largest jar many phones take; a larger one gets the offer of volumes.
inline constexpr int64_t kPhoneJarLimit = 1048576;
inline constexpr char kPhoneLimitNote[] =
    "Многие телефоны берут jar не больше 1 МБ: книгу можно разбить на тома.";
// The final box's button that makes the book again in volumes, and the choice it opens.
inline constexpr char kMakeVolumes[] = "Разбить на тома…";
inline constexpr char kVolumesCaption[] = "Тома";
inline constexpr char kVolumesQuestion[] = "Наибольший размер тома:";

// Returns what says, after the word "тома", why a book came in volumes of at most maxJar bytes:
// the size kept in settingsFile (as the user would type it), "не больше 300 КБ, как задано в …".
std::string volumesSettingText(int64_t maxJar, const std::string& settingsFile);

// M2's button that replaces the book there, and the line where it may not be.
inline constexpr char kReplace[] = "Заменить";
std::string keptLine(const std::string& whyKept);
