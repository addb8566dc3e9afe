#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Returns why what stands at folder (inside the folder open as at) is no book of jar and jad
// that may be replaced: "это ссылка", "это файл", "в папке есть другие файлы: …". None when it
// is a real folder, no link, that holds nothing but the book's files as regular files: jar and
// jad, or its volumes' BOOK.N.jar and BOOK.N.jad.
std::optional<std::string> whyNotABook(int at, const std::filesystem::path& folder,
                                       const std::string& jar, const std::string& jad);

// Returns true when name is the jar or descriptor of a volume of the book whose whole jar is
// jar (BOOK.jar): BOOK.N.jar or BOOK.N.jad, N from 1, without leading zeros.
bool namesVolumeFile(const std::string& name, const std::string& jar);
