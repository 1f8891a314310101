#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/pack_sheets.h"

namespace vorlim {

void PrintTo(const SheetSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

namespace {

struct SizeCase {
    std::string name;
    std::vector<PackSize> sprites;
    PackAlgorithm algorithm;
    int maxSide;
    bool pot, square;
    int border;
    std::optional<SheetSize> expected;  // none: does not fit
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class SmallestSheet : public testing::TestWithParam<SizeCase> {};

TEST_P(SmallestSheet, IsAsSmallAsTheRulesAllow) {
    const SizeCase& c = GetParam();
    PackOptions options;
    options.algorithm = c.algorithm;
    options.border = c.border;
    SheetLimits limits;
    limits.maxSide = c.maxSide;
    limits.powerOfTwo = c.pot;
    limits.square = c.square;
    const auto found = packSmallestSheet(c.sprites, options, limits);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
        EXPECT_EQ(found->sheet, *c.expected) << found->sheet.width << "x" << found->sheet.height;
    }
}

const std::vector<PackSize> kFourSquares(4, PackSize{64, 64});
std::vector<PackSize> withOneMore(std::vector<PackSize> sprites, PackSize extra) {
    sprites.push_back(extra);
    return sprites;
}

constexpr auto Rows = PackAlgorithm::Rows;
constexpr auto MaxRects = PackAlgorithm::MaxRects;

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallestSheet,
    testing::Values(
        SizeCase{"ExactlyFitting", kFourSquares, MaxRects, 128, false, false, 0,
                 SheetSize{128, 128}},
        SizeCase{"OnePixelTooMany", withOneMore(kFourSquares, {1, 1}), MaxRects, 128, false, false,
                 0, std::nullopt},
        SizeCase{"OnePixelTooManyWithRoom", withOneMore(kFourSquares, {1, 1}), MaxRects, 129, false,
                 false, 0, SheetSize{129, 128}},
        SizeCase{"BorderCountsOnBothSides", kFourSquares, MaxRects, 132, false, false, 2,
                 SheetSize{132, 132}},
        SizeCase{"BorderOnePixelTooMany", kFourSquares, MaxRects, 131, false, false, 2,
                 std::nullopt},
        SizeCase{
            "PowerOfTwoRoundsUp", {{100, 60}}, MaxRects, 4096, true, false, 0, SheetSize{128, 64}},
        SizeCase{"PowerOfTwoExactlyFitting", kFourSquares, MaxRects, 128, true, false, 0,
                 SheetSize{128, 128}},
        SizeCase{"PowerOfTwoOnePixelTooMany", withOneMore(kFourSquares, {1, 1}), MaxRects, 255,
                 true, false, 0, std::nullopt},
        SizeCase{"SquareTakesTheLongerSide",
                 {{100, 30}},
                 MaxRects,
                 4096,
                 false,
                 true,
                 0,
                 SheetSize{100, 100}},
        SizeCase{"PowerOfTwoSquare",
                 {{100, 30}, {20, 20}},
                 MaxRects,
                 4096,
                 true,
                 true,
                 0,
                 SheetSize{128, 128}},
        SizeCase{"RowsOfEqualAreaTakeTheSquarerSheet",
                 {{30, 10}, {30, 10}, {30, 10}},
                 Rows,
                 4096,
                 false,
                 false,
                 0,
                 SheetSize{30, 30}},
        SizeCase{"RowsInAStrip",
                 {{60, 10}, {60, 10}, {20, 10}},
                 Rows,
                 4096,
                 false,
                 false,
                 0,
                 SheetSize{140, 10}},
        // Area alone would give 46x129 and 123x41: 0.9 % and 0.3 % less area for a strip.
        SizeCase{"RowsWithinOnePercentTakeTheShorterLongestSide",
                 {{41, 24}, {46, 11}, {43, 19}, {25, 41}, {21, 34}, {17, 35}},
                 Rows,
                 256,
                 false,
                 false,
                 0,
                 SheetSize{63, 95}},
        SizeCase{"MaxRectsWithinOnePercentTakeTheShorterLongestSide",
                 {{14, 24}, {25, 38}, {40, 15}, {29, 12}, {35, 23}, {34, 41}},
                 MaxRects,
                 256,
                 false,
                 false,
                 0,
                 SheetSize{64, 79}},
        SizeCase{"WiderThanTheLargestSheet", {{300, 10}}, Rows, 256, false, false, 0, std::nullopt},
        SizeCase{"NothingToPack", {}, MaxRects, 4096, false, false, 0, SheetSize{1, 1}}),
    [](const testing::TestParamInfo<SizeCase>& p) { return p.param.name; });

TEST(PackSheets, MultipackSpreadsOverSheetsAndLeavesOutOnlyWhatFitsNone) {
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    SheetLimits limits;
    limits.fixed = SheetSize{100, 100};
    limits.multipack = true;
    // Three 60 x 60 sprites need a sheet each; the 120-wide one fits none.
    const auto packed = packSheets({{60, 60}, {120, 10}, {60, 60}, {60, 60}}, options, limits);
    ASSERT_EQ(packed.sheets.size(), 3u);
    EXPECT_EQ(packed.sprites[0]->sheet, 0u);
    EXPECT_FALSE(packed.sprites[1]);
    EXPECT_EQ(packed.sprites[2]->sheet, 1u);
    EXPECT_EQ(packed.sprites[3]->sheet, 2u);
}

TEST(PackSheets, AutomaticMultipackShrinksEachSheetToItsSprites) {
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    SheetLimits limits;
    limits.maxSide = 100;
    limits.multipack = true;
    const auto packed = packSheets({{100, 100}, {30, 20}}, options, limits);
    ASSERT_EQ(packed.sheets.size(), 2u);
    EXPECT_EQ(packed.sheets[0], (SheetSize{100, 100}));
    EXPECT_EQ(packed.sheets[1], (SheetSize{30, 20}));
}

TEST(PackSheets, RowsOnAFixedSheetListEverySpriteAndSayWhatIsCutOff) {
    PackOptions options;
    SheetLimits limits;
    limits.fixed = SheetSize{100, 50};
    const std::vector<PackSize> sizes{{60, 40}, {60, 40}, {200, 5}};
    const auto packed = packSheets(sizes, options, limits);
    ASSERT_EQ(packed.sheets.size(), 1u);
    options.sheetWidth = 100;
    options.sheetHeight = 50;
    EXPECT_TRUE(liesInsideSheet(sizes[0], packed.sprites[0]->placement, options));
    EXPECT_FALSE(liesInsideSheet(sizes[1], packed.sprites[1]->placement, options));
    EXPECT_EQ(packed.sprites[1]->placement, (Placement{0, 40}));
    EXPECT_FALSE(liesInsideSheet(sizes[2], packed.sprites[2]->placement, options));
}

}  // namespace
}  // namespace vorlim
