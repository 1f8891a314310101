#include "base/worker_threads.h"

#include <gtest/gtest.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <mutex>
#include <set>
#include <thread>

namespace vorlim {
namespace {

class WorkerThreadsTest : public ::testing::Test {
  protected:
    void TearDown() override { setWorkerThreads(0); }
};

std::set<std::thread::id> threadsOfParallelLoop() {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    tbb::parallel_for(0, 400, [&](int) {
        // Long enough per step that idle workers would steal some of it.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        const std::lock_guard lock(mutex);
        ids.insert(std::this_thread::get_id());
    });
    return ids;
}

TEST_F(WorkerThreadsTest, DefaultsToEveryThreadTheProcessMayUse) {
    EXPECT_EQ(workerThreads(), tbb::info::default_concurrency());
}

TEST_F(WorkerThreadsTest, SetCountIsReportedAndZeroRestoresTheDefault) {
    setWorkerThreads(3);
    EXPECT_EQ(workerThreads(), 3);
    setWorkerThreads(0);
    EXPECT_EQ(workerThreads(), tbb::info::default_concurrency());
}

TEST_F(WorkerThreadsTest, OneThreadRunsParallelLoopsOnTheCallingThread) {
    setWorkerThreads(1);
    const std::set<std::thread::id> ids = threadsOfParallelLoop();
    EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(WorkerThreadsTest, ParallelLoopsStayWithinTheSetCount) {
    setWorkerThreads(2);
    EXPECT_LE(threadsOfParallelLoop().size(), 2U);
}

}  // namespace
}  // namespace vorlim
