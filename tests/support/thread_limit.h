#pragma once

#include "base/worker_threads.h"

namespace vorlim::test {

// Caps the process's worker threads while it lives, so that a test can compare the one-thread
// path with the parallel one.
class ThreadLimit {
  public:
    explicit ThreadLimit(int threads) { setWorkerThreads(threads); }
    ~ThreadLimit() { setWorkerThreads(0); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;
};

}  // namespace vorlim::test
