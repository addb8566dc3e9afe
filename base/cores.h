#pragma once

// Returns how many cores this process may run on: its affinity mask, so taskset counts.
unsigned availableCores();

// Returns the threads a run works on, the caller's among them: wanted, or every core for 0. A
// document is parsed on as many.
unsigned runThreads(unsigned wanted);

// Returns the threads of a run's one pool, the caller's among them, which deflate the book: as
// runThreads, and for 0 one more on one or two cores.
unsigned poolThreads(unsigned wanted);
