/*
 * Checks the timing rule of Debounce with made-up times, and RepackQueue with real jobs and waits.
 * Debounce is handed its times, so its tests need no sleeping. For the queue, Blocking holds a job
 * open until it is told to stop and Announced counts the callbacks. Their waits give up after 30
 * seconds, so a signal that does not come fails the test.
 */
#include "app/repack_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vorlim::testing {
namespace {

using namespace std::chrono_literals;
using Clock = Debounce::Clock;

struct DebounceCase {
    const char* label;
    std::vector<int> changesAt;  // milliseconds from the start
    int askedAt;
    bool due;
};

class DebounceTest : public ::testing::TestWithParam<DebounceCase> {};

TEST_P(DebounceTest, StartsOnceTheQuietTimeHasPassedSinceTheLastChange) {
    const DebounceCase& c = GetParam();
    const Clock::time_point start{};
    Debounce debounce(30ms);
    for (const int at : c.changesAt) debounce.changed(start + std::chrono::milliseconds(at));
    EXPECT_EQ(debounce.due(start + std::chrono::milliseconds(c.askedAt)), c.due);
}

// The quiet time runs from the last change, and its end already counts as due: with changes at 0
// and 20, only 20 of the 30 ms have passed at 40, while a burst ending at 25 is due at exactly 55.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebounceTest,
    ::testing::Values(DebounceCase{"NoChange", {}, 1000, false},
                      DebounceCase{"TooSoon", {0}, 29, false},
                      DebounceCase{"QuietLongEnough", {0}, 30, true},
                      DebounceCase{"ANewerChangeWaitsAgain", {0, 20}, 40, false},
                      DebounceCase{"ABurstIsDueAfterItsLastChange", {0, 10, 20, 25}, 55, true}),
    [](const ::testing::TestParamInfo<DebounceCase>& param) { return param.param.label; });

TEST(DebounceTest, OnceStartedNothingIsDueUntilTheNextChange) {
    const Clock::time_point start{};
    Debounce debounce(30ms);
    debounce.changed(start);
    debounce.started();
    EXPECT_FALSE(debounce.pending());
    EXPECT_FALSE(debounce.due(start + 1s));
    debounce.changed(start + 1s);
    EXPECT_TRUE(debounce.due(start + 2s));
}

// A pack result that says which job made it.
ComposedAtlas tagged(const std::string& tag) {
    ComposedAtlas atlas;
    atlas.warnings.push_back({"tag", tag});
    return atlas;
}

// The queue's results as they are announced.
struct Announced {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void announce() {
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    // The count is tested under the lock, so an announcement made before the call still satisfies
    // the wait.
    bool waitFor(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return count >= n; });
    }
};

// A job that says it has started and runs until it is stopped.
struct Blocking {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool sawStop = false;

    // The job keeps a pointer to this object, so declare it before the queue, which is then
    // destroyed first.
    RepackQueue::Job job() {
        return [this](const RepackQueue::Stopped& stopped) -> AtlasResult<ComposedAtlas> {
            {
                // Released before the loop, or waitUntilStarted() could not take the mutex while
                // the job runs.
                const std::lock_guard lock(mutex);
                started = true;
            }
            changed.notify_all();
            while (!stopped()) std::this_thread::sleep_for(1ms);
            const std::lock_guard lock(mutex);
            sawStop = true;
            // A full result is returned even after a stop, so the queue itself has to drop it.
            return tagged("stopped job");
        };
    }
    bool waitUntilStarted() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return started; });
    }
};

TEST(RepackQueueTest, ANewerChangeStopsTheRunningPackAndOnlyItsResultIsShown) {
    Announced announced;
    Blocking first;
    RepackQueue queue(0ms, [&] { announced.announce(); });
    queue.submit(first.job());
    // Without this wait the second submit could replace the first job before it ran, and sawStop
    // would stay false.
    ASSERT_TRUE(first.waitUntilStarted());
    queue.submit(
        [](const RepackQueue::Stopped&) -> AtlasResult<ComposedAtlas> { return tagged("newer"); });
    ASSERT_TRUE(announced.waitFor(1));
    const auto result = queue.take();
    // The first check is that a result was there to take, the second that the pack succeeded.
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->warnings.front().text, "newer");
    {
        const std::lock_guard lock(first.mutex);
        EXPECT_TRUE(first.sawStop);
    }
    EXPECT_FALSE(queue.take()) << "a result is handed over once";
    EXPECT_EQ(announced.count, 1) << "the stopped pack announced nothing";
}

TEST(RepackQueueTest, ABurstOfChangesWithinTheQuietTimeRunsOnlyTheLast) {
    Announced announced;
    std::atomic<int> ran = 0;
    // The quiet time is long compared with five submits in a row, so each is expected before the
    // previous one is due.
    RepackQueue queue(300ms, [&] { announced.announce(); });
    for (int i = 0; i < 5; ++i) {
        queue.submit([&ran, i](const RepackQueue::Stopped&) -> AtlasResult<ComposedAtlas> {
            ++ran;
            return tagged("change " + std::to_string(i));
        });
    }
    ASSERT_TRUE(announced.waitFor(1));
    const auto result = queue.take();
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->warnings.front().text, "change 4");
    EXPECT_EQ(ran, 1);
}

TEST(RepackQueueTest, ClosingStopsTheRunningPack) {
    Blocking running;
    {
        // sawStop is read straight after this scope, so the queue's destructor has to stop the job
        // and wait until it has finished.
        RepackQueue queue(0ms, {});
        queue.submit(running.job());
        ASSERT_TRUE(running.waitUntilStarted());
    }
    const std::lock_guard lock(running.mutex);
    EXPECT_TRUE(running.sawStop);
}

}  // namespace
}  // namespace vorlim::testing
