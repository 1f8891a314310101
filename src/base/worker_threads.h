#pragma once

namespace vorlim {

// How many threads the process's parallel work (encoding, decoding, composing) may use at once.
// Until set, that is every hardware thread the process may run on. The work's results never
// depend on this number; only the waiting does.
int workerThreads();

// Caps the parallel work at `count` threads for the rest of the process (1: everything runs on
// the calling thread). A count below 1 restores the default. Meant for start-up, before any
// parallel work runs; work already running keeps the limit it started with.
void setWorkerThreads(int count);

}  // namespace vorlim
