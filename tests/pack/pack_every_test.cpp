#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pack/pack.h"

namespace vorlim {
namespace {

struct EveryCase {
    unsigned seed;
    int padding;
    int border;
    int extrude;
    bool rotation;
};

class PackEveryMaxRects : public testing::TestWithParam<EveryCase> {};

// The sheet the placements need, for whole-pixel sizes exactly what packEveryMaxRects bounds.
SheetSize sheetOf(const std::vector<PackSize>& sizes, const std::vector<Placement>& placements,
                  const PackOptions& options) {
    SheetSize sheet;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Placement& p = placements[i];
        const float w = p.rotated ? sizes[i].height : sizes[i].width;
        const float h = p.rotated ? sizes[i].width : sizes[i].height;
        sheet.width = std::max(sheet.width, static_cast<int>(p.x + w) + options.extrude);
        sheet.height = std::max(sheet.height, static_cast<int>(p.y + h) + options.extrude);
    }
    return {sheet.width + options.border, sheet.height + options.border};
}

// Giving up on tries that cannot be kept changes nothing: the placements are pack's while its
// sheet passes the test, and there are none once its sheet fails it.
TEST_P(PackEveryMaxRects, KeepsPacksPlacementsOrNoneWhenTheyAreHopeless) {
    const EveryCase& c = GetParam();
    std::mt19937 random(c.seed);
    std::vector<PackSize> sizes;
    for (int i = 0; i < 80; ++i) {
        sizes.push_back(
            {static_cast<float>(4 + random() % 60), static_cast<float>(4 + random() % 60)});
    }
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.sheetWidth = 400;
    options.sheetHeight = 1200;
    options.padding = c.padding;
    options.border = c.border;
    options.extrude = c.extrude;
    options.allowRotation = c.rotation;
    std::vector<Placement> expected;
    for (const std::optional<Placement>& p : pack(sizes, options)) {
        ASSERT_TRUE(p);
        expected.push_back(*p);
    }
    const SheetSize sheet = sheetOf(sizes, expected, options);
    const std::int64_t area = std::int64_t{sheet.width} * sheet.height;
    const auto largerThan = [](std::int64_t limit) {
        return [limit](SheetSize s) { return std::int64_t{s.width} * s.height > limit; };
    };
    EXPECT_EQ(packEveryMaxRects(sizes, options, [](SheetSize) { return false; }), expected);
    EXPECT_EQ(packEveryMaxRects(sizes, options, largerThan(area)), expected);
    EXPECT_EQ(packEveryMaxRects(sizes, options, largerThan(area - 1)), std::nullopt);

    options.sheetWidth = 60;  // too narrow for all of them
    EXPECT_EQ(packEveryMaxRects(sizes, options, [](SheetSize) { return false; }), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Spacings, PackEveryMaxRects,
                         testing::Values(EveryCase{1, 0, 0, 0, false}, EveryCase{2, 2, 0, 0, false},
                                         EveryCase{3, 0, 3, 1, false}, EveryCase{4, 3, 1, 2, true},
                                         EveryCase{5, 1, 2, 0, true}));

}  // namespace
}  // namespace vorlim
