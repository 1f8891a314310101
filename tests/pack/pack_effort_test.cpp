#include <gtest/gtest.h>
#include <tbb/info.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/worker_threads.h"
#include "pack/pack_sheets.h"

namespace vorlim {
namespace {

struct EffortSet {
    std::string name;
    std::vector<PackSize> sprites;
};

void PrintTo(const EffortSet& set, std::ostream* os) {
    *os << set.name;
}

// `count` sprites with sides from `low` to `high`, many small and few large where `logUniform`.
std::vector<PackSize> randomSprites(int count, int low, int high, bool logUniform, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0, 1);
    const auto side = [&] {
        const double t = share(random);
        return static_cast<float>(std::lround(logUniform ? low * std::pow(double(high) / low, t)
                                                         : low + (high - low) * t));
    };
    std::vector<PackSize> sprites;
    for (int i = 0; i < count; ++i) sprites.push_back({side(), side()});
    return sprites;
}

const EffortSet kSets[] = {
    {"UniformSprites", randomSprites(90, 20, 90, false, 1)},
    {"MixedSizes", randomSprites(60, 6, 300, true, 2)},
    {"SmallIcons", randomSprites(200, 12, 40, false, 3)},
    {"LongStrips",
     [] {
         std::vector<PackSize> sprites = randomSprites(40, 10, 40, false, 4);
         for (std::size_t i = 0; i < sprites.size(); i += 2) sprites[i].width *= 6;
         return sprites;
     }()},
};

std::int64_t area(const SheetSize& s) {
    return std::int64_t{s.width} * s.height;
}

PackOptions optionsOf(PackEffort effort, bool rotate) {
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.effort = effort;
    options.allowRotation = rotate;
    options.effortMilliseconds = 600'000;  // the work decides, never the clock
    return options;
}

class PackEffortTest : public testing::TestWithParam<EffortSet> {
  protected:
    void TearDown() override { setWorkerThreads(0); }
};

// Turning is only an extra try: with it allowed the sheet is never larger, at every effort.
TEST_P(PackEffortTest, RotationNeverGivesALargerSheet) {
    for (const PackEffort effort : {PackEffort::Fast, PackEffort::Normal, PackEffort::Best}) {
        const auto straight = packSmallestSheet(GetParam().sprites, optionsOf(effort, false), {});
        const auto turned = packSmallestSheet(GetParam().sprites, optionsOf(effort, true), {});
        ASSERT_TRUE(straight && turned);
        EXPECT_LE(area(turned->sheet), area(straight->sheet)) << "effort " << int(effort);
    }
}

TEST_P(PackEffortTest, BestIsNeverLargerThanNormal) {
    for (const bool rotate : {false, true}) {
        const auto normal =
            packSmallestSheet(GetParam().sprites, optionsOf(PackEffort::Normal, rotate), {});
        const auto best =
            packSmallestSheet(GetParam().sprites, optionsOf(PackEffort::Best, rotate), {});
        ASSERT_TRUE(normal && best);
        EXPECT_LE(area(best->sheet), area(normal->sheet)) << "rotate " << rotate;
    }
}

// The search is a fixed amount of work chosen in a fixed order: the same sheet and places on
// one thread, two and all of them, and with a busy thread beside it.
TEST_P(PackEffortTest, BestGivesTheSameResultForAnyThreadsAndLoad) {
    const PackOptions options = optionsOf(PackEffort::Best, true);
    setWorkerThreads(1);
    const auto oneThread = packSmallestSheet(GetParam().sprites, options, {});
    ASSERT_TRUE(oneThread);
    EXPECT_FALSE(oneThread->searchCut);
    const auto same = [&](const std::optional<SizedPlacements>& other) {
        return other && !other->searchCut && other->sheet == oneThread->sheet &&
               other->placements == oneThread->placements;
    };
    for (const int threads : {2, tbb::info::default_concurrency()}) {
        setWorkerThreads(threads);
        EXPECT_TRUE(same(packSmallestSheet(GetParam().sprites, options, {}))) << threads;
    }
    std::atomic<bool> done = false;
    std::thread busy([&] {
        std::uint64_t spin = 0;
        while (!done.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
        EXPECT_NE(spin, 1U);
    });
    const auto loaded = packSmallestSheet(GetParam().sprites, options, {});
    done = true;
    busy.join();
    EXPECT_TRUE(same(loaded)) << "beside a busy thread";
}

// A budget already spent leaves best effort with what the strips found: normal's sheet.
TEST_P(PackEffortTest, BestStopsWhenItsTimeIsSpent) {
    PackOptions options = optionsOf(PackEffort::Best, true);
    options.effortMilliseconds = 0;
    const auto cut = packSmallestSheet(GetParam().sprites, options, {});
    const auto normal =
        packSmallestSheet(GetParam().sprites, optionsOf(PackEffort::Normal, true), {});
    ASSERT_TRUE(cut && normal);
    EXPECT_TRUE(cut->searchCut);
    EXPECT_FALSE(normal->searchCut);
    EXPECT_EQ(cut->sheet, normal->sheet);
    EXPECT_EQ(cut->placements, normal->placements);
}

INSTANTIATE_TEST_SUITE_P(Sets, PackEffortTest, testing::ValuesIn(kSets),
                         [](const auto& set) { return set.param.name; });

}  // namespace
}  // namespace vorlim
