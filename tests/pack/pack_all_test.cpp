#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "pack/pack_maxrects.h"

namespace vorlim {
namespace {

struct TightCase {
    unsigned seed;
    int count;
    int low;
    int high;
    int binWidth;
    bool rotate;
    FreeRectChoice choice;
    SortOrder order;
};

class PackAllInTightBins : public testing::TestWithParam<TightCase> {
  protected:
    void SetUp() override {
        const TightCase& c = GetParam();
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<int> side(c.low, c.high);
        std::int64_t area = 0;
        for (int i = 0; i < c.count; ++i) {
            sizes.push_back({side(random), side(random)});
            area += std::int64_t{sizes.back().width} * sizes.back().height;
        }
        // From a bin smaller than the sprites to one with a tenth to spare: passes that give up
        // early, fail late and place everything.
        const double tight = static_cast<double>(area) / c.binWidth;
        for (int step = 0; step <= 14; ++step) {
            heights.push_back(static_cast<int>(std::lround(tight * (0.98 + 0.01 * step))));
        }
    }

    static bool placesAll(const BinPlacements& placements) {
        return std::all_of(placements.begin(), placements.end(),
                           [](const auto& p) { return p.has_value(); });
    }

    std::vector<PixelSize> sizes;
    std::vector<int> heights;
};

// A pass that must place every sprite may give up before its end, but only when the whole pass
// would have left one out: its answer is the whole pass's.
TEST_P(PackAllInTightBins, GivesUpOnlyWhereTheWholePassLeavesASpriteOut) {
    const TightCase& c = GetParam();
    bool sawFit = false;
    bool sawMiss = false;
    for (const int height : heights) {
        const BinPlacements whole =
            packMaxRectsPass(sizes, c.binWidth, height, c.rotate, c.choice, c.order);
        const std::optional<BinPlacements> all =
            packMaxRectsAll(sizes, c.binWidth, height, {c.choice, c.order, c.rotate});
        if (placesAll(whole)) {
            sawFit = true;
            EXPECT_EQ(all, whole) << "height " << height;
        } else {
            sawMiss = true;
            EXPECT_EQ(all, std::nullopt) << "height " << height;
        }
    }
    // The heights must straddle where the pass starts to fit, or the case shows nothing.
    EXPECT_TRUE(sawFit);
    EXPECT_TRUE(sawMiss);
}

// The same for the choice among every trial: what packMaxRects keeps, when that places all.
TEST_P(PackAllInTightBins, EveryTrialKeepsPacksChoice) {
    const TightCase& c = GetParam();
    const std::vector<MaxRectsTrial> trials = maxRectsTrials(c.rotate);
    for (const int height : heights) {
        const BinPlacements kept = packMaxRects(sizes, c.binWidth, height, trials);
        const std::optional<BinPlacements> every =
            packMaxRectsEvery(sizes, c.binWidth, height, trials, [](PixelSize) { return false; });
        if (placesAll(kept)) {
            EXPECT_EQ(every, kept) << "height " << height;
        } else {
            EXPECT_EQ(every, std::nullopt) << "height " << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PackAllInTightBins,
    testing::Values(
        TightCase{1, 600, 8, 40, 400, false, FreeRectChoice::ContactPoint, SortOrder::Area},
        TightCase{2, 600, 8, 40, 400, true, FreeRectChoice::ContactPoint, SortOrder::Area},
        TightCase{3, 400, 4, 64, 300, false, FreeRectChoice::BottomLeft, SortOrder::Height},
        TightCase{4, 400, 4, 64, 700, true, FreeRectChoice::BestShortSideFit,
                  SortOrder::LongerSide},
        TightCase{5, 300, 16, 16, 256, false, FreeRectChoice::BestAreaFit, SortOrder::Width},
        // Twenty full rows at one of the heights: no free pixel to spare at any point.
        TightCase{6, 320, 16, 16, 256, false, FreeRectChoice::ContactPoint, SortOrder::Area},
        TightCase{7, 320, 16, 16, 256, true, FreeRectChoice::BottomLeft, SortOrder::Height}));

}  // namespace
}  // namespace vorlim
