#pragma once

// Returns how many cores this process may run on: its affinity mask, so taskset counts.
unsigned availableCores();

// Returns the threads a run works on, the caller's among them: wanted, or every core for 0.
unsigned runThreads(unsigned wanted);
