#include "package/book_names.h"

#include "package/suite_name.h"

BookNames bookNamesOf(const std::string& book, const std::filesystem::path& out) {
  return {book, suiteNameOf(book), book + ".jar", book + ".jad", book + ".lst", out, out / book};
}
