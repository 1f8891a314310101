#include "io/change_debounce.h"

#include <gtest/gtest.h>

namespace vorlim {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeDebounce::Clock;

NoticedChanges files(std::set<std::string> names) {
    return {std::move(names), false, false};
}

class Debounce : public ::testing::Test {
  protected:
    ChangeDebounce debounce_{100ms};
    Clock::time_point t0_ = Clock::time_point{} + 1h;
};

TEST_F(Debounce, GivesNothingBeforeAnyNotice) {
    EXPECT_FALSE(debounce_.take(t0_));
    EXPECT_FALSE(debounce_.untilDue(t0_));
    debounce_.notice({}, t0_);  // an empty notice is none
    EXPECT_FALSE(debounce_.take(t0_ + 1s));
}

TEST_F(Debounce, WaitsForQuietAfterTheLastNoticeOfABurst) {
    debounce_.notice(files({"a.png"}), t0_);
    debounce_.notice(files({"a.png", "b.png"}), t0_ + 60ms);
    debounce_.notice(files({"c.png"}), t0_ + 120ms);
    EXPECT_FALSE(debounce_.take(t0_ + 200ms)) << "80 ms after the last notice";
    EXPECT_EQ(debounce_.untilDue(t0_ + 200ms), Clock::duration(20ms));
    const auto due = debounce_.take(t0_ + 220ms);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, files({"a.png", "b.png", "c.png"}));
    EXPECT_FALSE(debounce_.take(t0_ + 1s)) << "taken once";
    EXPECT_FALSE(debounce_.untilDue(t0_ + 1s));
}

TEST_F(Debounce, KeepsFolderAndEveryNoticesOfTheBurst) {
    debounce_.notice({{}, true, false}, t0_);
    debounce_.notice({{}, false, true}, t0_ + 10ms);
    debounce_.notice(files({"x.png"}), t0_ + 20ms);
    const auto due = debounce_.take(t0_ + 120ms);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, (NoticedChanges{{"x.png"}, true, true}));
}

TEST_F(Debounce, StartsAfreshAfterATake) {
    debounce_.notice({{}, true, false}, t0_);
    ASSERT_TRUE(debounce_.take(t0_ + 100ms));
    debounce_.notice(files({"y.png"}), t0_ + 150ms);
    EXPECT_EQ(debounce_.untilDue(t0_ + 150ms), Clock::duration(100ms));
    const auto due = debounce_.take(t0_ + 250ms);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, files({"y.png"})) << "the folder notice was taken before";
}

}  // namespace
}  // namespace vorlim
