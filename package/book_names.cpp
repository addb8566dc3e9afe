#include "package/book_names.h"

#include "package/suite_name.h"

BookNames bookNamesOf(const std::string& book, const std::filesystem::path& out) {
  return {book, suiteNameOf(book), book + ".jar", book + ".jad", out, out / book};
}

BookPlace placeOf(const BookNames& names) {
  return {names.out, names.folder, names.jar, names.jad};
}
