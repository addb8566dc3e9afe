#include "base/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned runThreads(unsigned wanted) { return wanted == 0 ? availableCores() : wanted; }

// One a core: a thread more makes two deflaters share a core and its caches, which costs a
// large book 4-10 %. On one or two cores a thread more keeps a core busy while a thread just
// woken waits for the other, busy with reading the book. A document's parse takes exactly the
// run's count, as one more costs it 10-15 % on two cores.
unsigned poolThreads(unsigned wanted) {
  if (wanted != 0) return wanted;
  const unsigned cores = availableCores();
  return cores > 2 ? cores : cores + 1;
}
