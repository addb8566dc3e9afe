#include "run/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, which may run on any thread: lock-free atomics only.
std::atomic<bool> watching{false};
std::atomic<int> noted{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
std::atomic<bool> settled{false};
std::atomic<int> afterBook{0};

// Only async-signal-safe calls here. SA_RESETHAND has put back the default action already, so
// a second signal ends the program at once whatever the run is doing.
void onSignal(int signal) {
  if (watching.load()) {
    noted.store(signal);
    // The watch may have ended meanwhile, too late to see the note.
    if (watching.load()) return;
  }
  // Nothing is being written: end now, as by default, once this handler returns.
  raise(signal);
}

}  // namespace

void installSignalHandling() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: reads and writes elsewhere in the program carry on, never fail with EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

SignalWatch::SignalWatch() { watching.store(true); }

SignalWatch::~SignalWatch() {
  watching.store(false);
  const bool book = settled.exchange(false);
  if (noted.load() == 0) return;
  if (!book) endBySignal();
  afterBook.store(noted.load());
}

void throwIfSignalled() {
  if (int signal = noted.load(); signal != 0 && watching.load() && !settled)
    throw Interrupted{signal};
}

void settleSignals() { settled.store(true); }

int signalAfterBook() { return afterBook.load(); }

void stopRun() {
  if (noted.load() == 0) raise(SIGTERM);
}

void endBySignal() {
  int signal = noted.load();
  endBySignal(signal == 0 ? SIGTERM : signal);
}

void endBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}
