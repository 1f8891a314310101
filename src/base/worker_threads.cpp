#include "base/worker_threads.h"

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <memory>
#include <mutex>

namespace vorlim {

namespace {

std::mutex limitMutex;
// TBB honours the limit only while a global_control object lives.
std::unique_ptr<tbb::global_control> limit;

}  // namespace

int workerThreads() {
    return static_cast<int>(
        tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

void setWorkerThreads(int count) {
    const std::lock_guard lock(limitMutex);
    limit.reset();
    if (count < 1) return;
    limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                  static_cast<std::size_t>(count));
}

}  // namespace vorlim
