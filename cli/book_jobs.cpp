#include "cli/book_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/job_report.h"
#include "fs/run_error.h"
#include "run/signals.h"

namespace {

struct Child {
  pid_t pid = -1;
  int fd = -1;  // the read end of its pipe
  size_t book = 0;
  int slot = 0;
  ReportReader reader;
  bool reported = false;  // its last lines came
};

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Starts book in a child process; none, with errno set, when none could be made. before is the
// signal mask to run it with; signalFd the batch's own and the pipes of the running books, which
// it closes: it never execs, so close-on-exec would keep them open in it.
std::optional<Child> startChild(size_t book, const BookJob& make, const sigset_t& before,
                                int signalFd, const std::vector<Child>& running) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t batch = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    errno = err;
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    if (signalFd >= 0) ::close(signalFd);
    // Else a book that no one reads any more could wait on a full pipe for good, its read end
    // still open in a sibling.
    for (const Child& sibling : running) ::close(sibling.fd);
    // A group of its own: Ctrl-C reaches the batch alone, which passes it on once. A second
    // signal would end the book before it took back what it wrote.
    ::setpgid(0, 0);
    // A batch that is gone ends its books too, each taking back what it wrote.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != batch) ::_exit(1);
    ::signal(SIGPIPE, SIG_IGN);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // _exit: the batch's buffers and exit handlers are the batch's, not this book's.
    ::_exit(make(book, fds[1]) ? 0 : 1);
  }
  ::setpgid(pid, pid);
  ::close(fds[1]);
  Child child;
  child.pid = pid;
  child.fd = fds[0];
  child.book = book;
  return child;
}

// Reads what child reported and shows it; returns false once its pipe is closed.
bool readReports(Child& child, BookBoard& board) {
  char buffer[4096];
  ssize_t n = ::read(child.fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) return false;
  child.reader.take(buffer, static_cast<size_t>(n));
  while (std::optional<Report> report = child.reader.next()) {
    switch (report->kind) {
      case ReportKind::Stage:
        board.showStage(child.slot, report->text);
        break;
      case ReportKind::Percent:
        board.showPercent(child.slot, std::atoi(report->text.c_str()));
        break;
      case ReportKind::Lines:
        board.print(report->text);
        child.reported = true;
        break;
    }
  }
  return true;
}

// Waits for child to end; returns its status, or none, with errno set, when it cannot be had.
std::optional<int> waitFor(const Child& child) {
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  return status;
}

// Returns true when status is that of a book the signal ended after taking back what it wrote.
bool undoneBySignal(const std::optional<int>& status) { return status && WIFSIGNALED(*status); }

// Collects child once its pipe is closed; returns true when its book was made, and sets undone
// when a signal ended it.
bool collect(Child& child, const std::string& name, BookBoard& board, bool& undone) {
  ::close(child.fd);
  const std::optional<int> ended = waitFor(child);
  undone = undone || undoneBySignal(ended);
  const int err = errno;
  board.finish(child.slot);
  // A status that cannot be had proves nothing: the book counts as not made.
  const int status = ended.value_or(-1);
  const bool made = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ended) {
    board.print("fobrent: «" + name + "»: не удалось узнать, как кончилась работа над книгой: " +
                systemReason(err) + "\n");
  } else if (!made && !child.reported) {
    // A book that ended without a word: it was killed, or crashed. The signal is named, not
    // described in English.
    const char* abbrev = WIFSIGNALED(status) ? ::sigabbrev_np(WTERMSIG(status)) : nullptr;
    const std::string why = WIFSIGNALED(status)
                                ? "прервана сигналом " + std::to_string(WTERMSIG(status)) +
                                      (abbrev != nullptr ? std::string(" (SIG") + abbrev + ")" : "")
                                : "не сделана, код выхода " + std::to_string(WEXITSTATUS(status));
    board.print("fobrent: «" + name + "»: работа над книгой " + why + "\n");
  }
  return made;
}

// Ends the batch by signal once more has come: every running book gets it, and the batch waits
// for them to end, each at once, whatever it took back.
[[noreturn]] void endAll(std::vector<Child>& running, int signal, BookBoard& board) {
  for (Child& child : running) {
    ::kill(child.pid, signal);
    // Nobody reads any more: a book must not wait on a full pipe.
    ::close(child.fd);
  }
  for (Child& child : running) {
    waitFor(child);
    board.finish(child.slot);
  }
  endBySignal(signal);
}

}  // namespace

int makeBooksAtOnce(const std::vector<std::string>& names, int jobs, const BookJob& make,
                    BookBoard& board) {
  // The three signals come as reads of signalFd, between the books' reports.
  const sigset_t ending = endingSignals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  const int signalFd = ::signalfd(-1, &ending, SFD_CLOEXEC);
  // Without it a signal ends the batch at once; each book then ends as its batch is gone.
  if (signalFd < 0) ::sigprocmask(SIG_SETMASK, &before, nullptr);
  // Inherited as ignored, SIGCHLD would have the books reaped unseen, and their ends unknown.
  const sighandler_t childSignal = ::signal(SIGCHLD, SIG_DFL);

  std::vector<Child> running;
  size_t next = 0;
  int made = 0;
  int stopping = 0;  // the signal that asked the batch to end
  bool undone = false;
  while ((next < names.size() && stopping == 0) || !running.empty()) {
    while (static_cast<int>(running.size()) < jobs && next < names.size() && stopping == 0) {
      std::optional<Child> child = startChild(next, make, before, signalFd, running);
      if (!child) {
        // Too many processes, maybe: the next book waits for a running one to end.
        if (!running.empty()) break;
        board.print("fobrent: «" + names[next] +
                    "»: не удалось начать книгу: " + systemReason(errno) + "\n");
        ++next;
        continue;
      }
      child->slot = board.start(names[next]);
      running.push_back(std::move(*child));
      ++next;
    }
    if (running.empty()) continue;

    std::vector<pollfd> polled;
    for (const Child& child : running) polled.push_back({child.fd, POLLIN, 0});
    polled.push_back({signalFd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), -1) < 0) {
      // Out of memory for the poll, say: try again shortly rather than spin.
      if (errno != EINTR) ::usleep(10000);
      continue;
    }
    if (polled.back().revents & POLLIN) {
      signalfd_siginfo info{};
      if (::read(signalFd, &info, sizeof info) == sizeof info) {
        const int signal = static_cast<int>(info.ssi_signo);
        if (stopping != 0) endAll(running, signal, board);
        // Each running book takes back what it wrote, or, in place already, ends as made and
        // says so; no other is begun.
        stopping = signal;
        for (const Child& child : running) ::kill(child.pid, signal);
      }
    }
    for (size_t i = running.size(); i-- > 0;) {
      if (polled[i].revents == 0 || readReports(running[i], board)) continue;
      made += collect(running[i], names[running[i].book], board, undone) ? 1 : 0;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // The signal's own end only when it made a book take back what it wrote.
  if (stopping != 0 && undone) endBySignal(stopping);
  if (signalFd >= 0) ::close(signalFd);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (childSignal != SIG_ERR) ::signal(SIGCHLD, childSignal);
  return made;
}
