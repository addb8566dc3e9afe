#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "file_system_object.h"
#include "folder_lock.h"
#include "splitter.h"

// What the run needs from the screen: the status window, the file dialog and message boxes.
class RunUi {
 public:
  virtual ~RunUi() = default;
  virtual void setProgressRange(int minimum, int maximum) = 0;
  virtual void setStageText(const std::string& text) = 0;
  // Redraws the whole status window before returning.
  virtual void repaint() = 0;
  virtual void setPosition(int position) = 0;
  virtual int position() const = 0;
  virtual int maximum() const = 0;
  // Returns the file name the user chose or typed in a dialog opened in folder; "" if cancelled.
  virtual std::string chooseFile(const std::filesystem::path& folder) = 0;
  // Shows a modal information box with OK; returns when the user has closed it.
  virtual void showMessage(const std::string& text, const std::string& caption) = 0;
};

// The run's state, one per process.
struct RunState {
  std::filesystem::path programFolder;  // where every relative name resolves
  std::unique_ptr<FileSystemObject> fileSystem;
  std::string sourcePath;  // as the dialog returned it
  std::string bookName;    // the file-name part of sourcePath, extension kept
  SplitResult split;       // source size, last chunk index, chunk fill
  int step = 0;            // the step under way, named when an error ends the run
  int64_t sourceSize = 0;  // the source's size when it was checked
  int32_t lastChunk = 0;   // the last chunk file that size gives
  dev_t sourceDevice = 0;  // with sourceInode, tells the source from the run's own files
  ino_t sourceInode = 0;
  bool madeOutFolder = false;  // "out" is this run's, so a failed run takes it back
  FolderLock lock;  // on the program folder, from before the book check to the end of the process
};

// Stage texts and messages, as the user sees them.
namespace texts {
inline constexpr char kConnecting[] = "Подключение к текстовому файлу";
inline constexpr char kSplitting[] = "Разбивка на куски по 15kb";
inline constexpr char kPreparing[] = "Поготовка к записи в конечный файл";
inline constexpr char kWriting[] = "Запись в конечный файл";
inline constexpr char kForming[] = "Формирование папки с книгой";
inline constexpr char kDeleting[] = "Удаление временных файлов";
inline constexpr char kFinishing[] = "Завершение работы";
inline constexpr char kErrorCaption[] = "Ошибка!!!";
inline constexpr char kNoSource[] = "Не удалось найти исходный файл";
inline constexpr char kBookExists[] = "Книга с таким именем уже существует";
inline constexpr char kWaiting[] = "Ожидание другой обработки в этой папке";
inline constexpr char kControlInName[] = "Имя исходного файла содержит управляющие символы";
inline constexpr char kNameTooLong[] = "Слишком длинное имя исходного файла";
inline constexpr char kReservedName[] =
    "Имя исходного файла занято программой для сборки книг. Переименуйте файл";
inline constexpr char kTooLarge[] = "Исходный файл слишком велик: книга должна быть меньше 2 ГБ";
inline constexpr char kSourceInTheWay[] =
    "Исходный файл совпадает с временным файлом программы.\nПеренесите его в другую папку";
inline constexpr char kDoneCaption[] = "Fobrent";
// Word for word as the message has always read, folder name included.
inline constexpr char kDone[] = "Обработка завершена.\n\rРезультат работы в папке .\\out\\";
}  // namespace texts

// Returns the file-name part of path: everything after the last '/'.
std::string bookNameOf(const std::string& path);

// Returns a short description of run step n, for the error box.
std::string stepDescription(int step);

// Performs one conversion from the dialog to the final message. Throws RunError.
void runConversion(RunUi& ui, RunState& state);
