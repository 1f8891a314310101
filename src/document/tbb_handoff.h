#pragma once

// oneTBB's library is not built for ThreadSanitizer, so the ordering it gives (a task's spawn
// before its start, its end before the wait for it returns, one pipeline stage before the next)
// is invisible to the sanitizer. Work handed between threads through TBB marks it with these;
// they compile to nothing in other builds.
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

}  // namespace vorlim
