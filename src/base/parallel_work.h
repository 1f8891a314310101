#pragma once

// Work handed to oneTBB's threads. The library is not built for ThreadSanitizer, so the ordering
// it gives (a task's spawn before its start, its end before the wait for it returns, one
// pipeline stage before the next) is invisible to the sanitizer; work handed between threads
// through TBB marks it with handedOver() and takenOver(), which compile to nothing elsewhere.

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstddef>

#include "base/worker_threads.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vorlim {

#if defined(__SANITIZE_THREAD__)
// One fixed address, so that a task finds it without reading anything its spawner wrote.
inline char tbbHandoffKey;
#endif

// What this thread wrote so far is seen by every thread that calls takenOver() afterwards.
inline void handedOver() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&tbbHandoffKey);
#endif
}

inline void takenOver() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&tbbHandoffKey);
#endif
}

// body(i) for i = 0 .. count - 1 on every worker thread, each index a task of its own (the
// items are few, or their costs differ widely), the handovers marked. With one worker thread,
// in order on the calling thread.
template <typename Body>
void parallelForEach(std::size_t count, const Body& body) {
    if (workerThreads() == 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    const auto marked = [&body](std::size_t i) {
        takenOver();
        body(i);
        handedOver();
    };
    handedOver();
    tbb::parallel_for(std::size_t{0}, count, std::size_t{1}, marked, tbb::simple_partitioner());
    takenOver();
}

// body(i) for i = 0 .. count - 1, `perTask` indices to a task: for many items that each cost
// about as little as a task's start.
template <typename Body>
void parallelForEachIn(std::size_t count, std::size_t perTask, const Body& body) {
    parallelForEach((count + perTask - 1) / perTask, [&](std::size_t task) {
        const std::size_t end = std::min(count, (task + 1) * perTask);
        for (std::size_t i = task * perTask; i < end; ++i) body(i);
    });
}

}  // namespace vorlim
