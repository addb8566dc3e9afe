#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/book_board.h"

// Makes one book in a process of its own: book is its index; it reports over the pipe fd
// (ReportingRunUi) and returns true once its book is made.
using BookJob = std::function<bool(size_t book, int fd)>;

// Makes the books named (as the user gave them) in names, at most jobs at once, each by make in
// a child process of its own, so none waits for another; shows them on board as they report.
// Returns how many were made. SIGTERM, SIGINT and SIGHUP are passed on to the running books,
// which take back what they wrote, or end as made when their book is in place; no other book is
// begun, and the batch ends by that signal when any book took back what it wrote (a second
// signal ends it and its books at once).
int makeBooksAtOnce(const std::vector<std::string>& names, int jobs, const BookJob& make,
                    BookBoard& board);
