#include "project/project_watch.h"

#include <gtest/gtest.h>

namespace vorlim {
namespace {

using namespace std::chrono_literals;
using Clock = RebuildTimer::Clock;

WatchedStamps stamps(std::int64_t size) {
    return {FileStamp{size, 1}, std::nullopt};
}

TEST(RebuildTimer, ABurstOfChangesIsOneBuildOnceItIsQuiet) {
    RebuildTimer timer(100ms);
    const Clock::time_point t0 = Clock::now();
    timer.built(stamps(1));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 500ms)) << "nothing changed";
    EXPECT_FALSE(timer.due(stamps(2), t0 + 1000ms));
    EXPECT_FALSE(timer.due(stamps(3), t0 + 1080ms));
    EXPECT_FALSE(timer.due(stamps(4), t0 + 1160ms)) << "each change restarts the quiet time";
    EXPECT_FALSE(timer.due(stamps(4), t0 + 1250ms));
    EXPECT_TRUE(timer.due(stamps(4), t0 + 1260ms));
    timer.built(stamps(4));
    EXPECT_FALSE(timer.due(stamps(4), t0 + 2000ms));
}

TEST(RebuildTimer, AFileChangedBackOrDeletedIsJudgedByWhatTheBuildSaw) {
    RebuildTimer timer(100ms);
    const Clock::time_point t0 = Clock::now();
    timer.built(stamps(1));
    EXPECT_FALSE(timer.due(stamps(2), t0));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 50ms));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 500ms)) << "back as it was built";
    const WatchedStamps deleted{std::nullopt, std::nullopt};
    EXPECT_FALSE(timer.due(deleted, t0 + 600ms));
    EXPECT_TRUE(timer.due(deleted, t0 + 700ms)) << "a deleted input builds again, and fails";
}

}  // namespace
}  // namespace vorlim
