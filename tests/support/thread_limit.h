#pragma once

#include <tbb/global_control.h>

#include <cstddef>

namespace vorlim::test {

// Caps the process's worker threads while it lives, so that a test can compare the one-thread
// path with the parallel one.
class ThreadLimit {
  public:
    explicit ThreadLimit(std::size_t threads)
        : control_(tbb::global_control::max_allowed_parallelism, threads) {}

  private:
    tbb::global_control control_;
};

}  // namespace vorlim::test
