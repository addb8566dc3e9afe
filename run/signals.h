#pragma once

// SIGTERM, SIGINT and SIGHUP end the program at once, as by default, except while a
// SignalWatch lives: then the run is writing, and a signal is only noted, for the run to take
// back what it wrote at its next step and then end by that signal. Once the book is in place
// there is nothing to take back: the run settles, and a signal noted then lets it end as made.

// Installs the handler of the three signals; call it before any thread starts.
void installSignalHandling();

// The run is writing: while this lives, the three signals are noted instead of ending it.
class SignalWatch {
 public:
  SignalWatch();
  // Ends the program by the signal noted meanwhile, if one was before the run settled: whatever
  // unwound up to here has been taken back.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;
};

// Thrown at the run's next step after a signal was noted.
struct Interrupted {
  int signal;
};

// Throws Interrupted when a signal was noted while a SignalWatch lives, unless the run settled.
void throwIfSignalled();

// The book is in place: a signal noted from now on, or since the last step, no longer stops the
// run, which ends as made. The watch's end keeps it for signalAfterBook.
void settleSignals();

// Returns the signal noted once the run had settled, or 0: the program should make no more
// books, and end.
int signalAfterBook();

// Stops the run as SIGTERM does, for a user who asks it to stop: while a SignalWatch lives, the run
// takes back what it wrote at its next step and ends; else the program ends at once. Once a
// signal was noted the run is stopping already, and this does nothing: a second signal would end
// it before it took its work back.
void stopRun();

// Ends the program by the noted signal, as its default action does, and never returns.
[[noreturn]] void endBySignal();

// Ends the program by signal, as its default action does, and never returns.
[[noreturn]] void endBySignal(int signal);
