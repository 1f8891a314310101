#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pack/pack.h"
#include "pack/pack_sheets.h"

namespace vorlim {
namespace {

struct Combination {
    std::string name;
    PackOptions options;
    SheetLimits limits;
};

struct Box {
    double left, top, right, bottom;  // occupied rectangle: the sprite with its extrusion
};

Box occupiedBox(const PackSize& size, const Placement& p, int extrude) {
    const double w = p.rotated ? size.height : size.width;
    const double h = p.rotated ? size.width : size.height;
    const double e = extrude;
    return {p.x - e, p.y - e, p.x + w + e, p.y + h + e};
}

// Rectangles closer than `padding` on both axes overlap or touch too closely.
bool tooClose(const Box& a, const Box& b, int padding) {
    return a.left < b.right + padding && b.left < a.right + padding && a.top < b.bottom + padding &&
           b.top < a.bottom + padding;
}

std::vector<PackSize> randomSizes(std::mt19937& random, int count, int low, int high) {
    std::uniform_int_distribution<int> side(low, high);
    std::vector<PackSize> sizes;
    for (int i = 0; i < count; ++i) {
        sizes.push_back({static_cast<float>(side(random)), static_cast<float>(side(random))});
    }
    return sizes;
}

Combination combination(std::string name, PackAlgorithm algorithm, int padding, int border,
                        int extrude, bool rotate, std::optional<SheetSize> fixed, bool pot,
                        bool square, bool multipack) {
    Combination c{std::move(name), {}, {}};
    c.options.algorithm = algorithm;
    c.options.padding = padding;
    c.options.border = border;
    c.options.extrude = extrude;
    c.options.allowRotation = rotate;
    c.limits.fixed = fixed;
    c.limits.maxSide = 256;
    c.limits.powerOfTwo = pot;
    c.limits.square = square;
    c.limits.multipack = multipack;
    return c;
}

void PrintTo(const Combination& c, std::ostream* os) {
    *os << c.name;
}

class PackProperties : public testing::TestWithParam<Combination> {};

TEST_P(PackProperties, HoldOverManyRandomSets) {
    const Combination& c = GetParam();
    const int padding = c.options.padding;
    const int border = c.options.border;
    const int extrude = c.options.extrude;
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        std::uniform_int_distribution<int> count(1, 60);
        const std::vector<PackSize> sizes = randomSizes(random, count(random), 1, 70);
        const PackedSheets packed = packSheets(sizes, c.options, c.limits);
        ASSERT_EQ(packed.sprites.size(), sizes.size());

        std::vector<std::vector<Box>> boxes(packed.sheets.size());
        std::size_t unplaced = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto& at = packed.sprites[i];
            if (!at) {
                ++unplaced;
                // With multipack only a sprite that fits no empty sheet is left out.
                if (c.limits.multipack) {
                    EXPECT_FALSE(packSheets({sizes[i]}, c.options, c.limits).sprites[0])
                        << "round " << round << " sprite " << i;
                }
                continue;
            }
            ASSERT_LT(at->sheet, packed.sheets.size());
            EXPECT_TRUE(c.options.allowRotation || !at->placement.rotated);
            const SheetSize sheet = packed.sheets[at->sheet];
            const Box box = occupiedBox(sizes[i], at->placement, extrude);
            const bool rowsWithoutEdge =
                c.options.algorithm == PackAlgorithm::Rows && c.limits.fixed && !c.limits.multipack;
            EXPECT_GE(box.left, border) << "round " << round << " sprite " << i;
            EXPECT_GE(box.top, border) << "round " << round << " sprite " << i;
            if (!rowsWithoutEdge) {
                EXPECT_LE(box.right, sheet.width - border) << "round " << round << " sprite " << i;
                EXPECT_LE(box.bottom, sheet.height - border)
                    << "round " << round << " sprite " << i;
            }
            for (const Box& other : boxes[at->sheet]) {
                EXPECT_FALSE(tooClose(box, other, padding)) << "round " << round << " sprite " << i;
            }
            boxes[at->sheet].push_back(box);
        }
        for (const SheetSize& sheet : packed.sheets) {
            if (c.limits.fixed) {
                EXPECT_EQ(sheet, *c.limits.fixed);
                continue;
            }
            EXPECT_LE(std::max(sheet.width, sheet.height), c.limits.maxSide);
            if (c.limits.square) {
                EXPECT_EQ(sheet.width, sheet.height);
            }
            if (c.limits.powerOfTwo) {
                EXPECT_EQ(sheet.width & (sheet.width - 1), 0) << sheet.width;
                EXPECT_EQ(sheet.height & (sheet.height - 1), 0) << sheet.height;
            }
        }
        // Without multipack everything lands on one sheet or is reported; rows on a fixed sheet
        // list every sprite, and an automatic sheet leaves sprites out only when none holds all.
        if (!c.limits.multipack) {
            EXPECT_LE(packed.sheets.size(), 1u);
            if (c.options.algorithm == PackAlgorithm::Rows && c.limits.fixed) {
                EXPECT_EQ(unplaced, 0u);
            }
            if (!c.limits.fixed && unplaced > 0) {
                EXPECT_FALSE(packSmallestSheet(sizes, c.options, c.limits)) << "round " << round;
            }
        }
    }
}

constexpr auto Rows = PackAlgorithm::Rows;
constexpr auto MaxRects = PackAlgorithm::MaxRects;
const std::optional<SheetSize> kAuto;
const std::optional<SheetSize> kSheet = SheetSize{200, 160};

INSTANTIATE_TEST_SUITE_P(
    Combinations, PackProperties,
    testing::Values(
        combination("RowsPlain", Rows, 0, 0, 0, false, kSheet, false, false, false),
        combination("RowsSpaced", Rows, 3, 2, 1, false, kSheet, false, false, false),
        combination("RowsMultipack", Rows, 2, 1, 0, false, kSheet, false, false, true),
        combination("RowsAuto", Rows, 1, 1, 1, false, kAuto, false, false, false),
        combination("MaxRectsPlain", MaxRects, 0, 0, 0, false, kSheet, false, false, false),
        combination("MaxRectsSpaced", MaxRects, 4, 3, 0, false, kSheet, false, false, false),
        combination("MaxRectsExtruded", MaxRects, 1, 0, 2, false, kSheet, false, false, false),
        combination("MaxRectsRotated", MaxRects, 2, 1, 1, true, kSheet, false, false, false),
        combination("MaxRectsMultipack", MaxRects, 1, 2, 1, true, kSheet, false, false, true),
        combination("MaxRectsAuto", MaxRects, 0, 0, 0, false, kAuto, false, false, false),
        combination("MaxRectsAutoPot", MaxRects, 2, 0, 0, true, kAuto, true, false, false),
        combination("MaxRectsAutoSquare", MaxRects, 0, 1, 1, false, kAuto, false, true, false),
        combination("MaxRectsAutoPotSquareMultipack", MaxRects, 1, 1, 1, true, kAuto, true, true,
                    true),
        combination("RowsAutoPotMultipack", Rows, 2, 0, 1, false, kAuto, true, false, true)),
    [](const testing::TestParamInfo<Combination>& p) { return p.param.name; });

TEST(PackMaxRects, SameInputGivesSamePlacements) {
    std::mt19937 random(7);
    const std::vector<PackSize> sizes = randomSizes(random, 300, 4, 90);
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.allowRotation = true;
    options.sheetWidth = 1024;
    options.sheetHeight = 1024;
    const auto first = pack(sizes, options);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pack(sizes, options), first);
}

TEST(PackMaxRects, FillsASheetExactlyWhenTheSpritesTileIt) {
    // 16 sprites of 64 x 32 tile a 256 x 128 sheet with nothing left over.
    const std::vector<PackSize> sizes(16, PackSize{64, 32});
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.sheetWidth = 256;
    options.sheetHeight = 128;
    for (const auto& p : pack(sizes, options)) EXPECT_TRUE(p.has_value());
    const std::vector<PackSize> oneMore(17, PackSize{64, 32});
    const auto placed = pack(oneMore, options);
    EXPECT_EQ(std::count(placed.begin(), placed.end(), std::nullopt), 1);
}

TEST(PackMaxRects, RotatesOnlyWhereThatIsTheOnlyWayIn) {
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.sheetWidth = 20;
    options.sheetHeight = 100;
    EXPECT_EQ(pack({{90, 10}}, options), (std::vector<std::optional<Placement>>{std::nullopt}));
    options.allowRotation = true;
    EXPECT_EQ(pack({{90, 10}}, options),
              (std::vector<std::optional<Placement>>{Placement{0, 0, true}}));
}

TEST(PackMaxRects, SizesThatCannotBeDrawnHaveNoPlace) {
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.sheetHeight = 1024;
    const float inf = std::numeric_limits<float>::infinity();
    const auto placed =
        pack({{10, 10}, {0, 5}, {std::nanf(""), 3}, {inf, 4}, {0.4f, 9}, {2.6f, 1.5f}}, options);
    ASSERT_EQ(placed.size(), 6u);
    EXPECT_TRUE(placed[0]);
    EXPECT_FALSE(placed[1]);
    EXPECT_FALSE(placed[2]);
    EXPECT_FALSE(placed[3]);
    EXPECT_FALSE(placed[4]) << "0.4 rounds to no pixel";
    EXPECT_TRUE(placed[5]) << "2.6 x 1.5 is drawn as 3 x 2";
}

TEST(PackRows, SpacingAndExtrusionMoveTheRows) {
    PackOptions options;
    options.sheetWidth = 100;
    options.padding = 2;
    options.border = 3;
    options.extrude = 1;
    // Occupied 42 x 22 each: two fit in 100 - 3 - 3 = 94 with 2 between (42 + 2 + 42 = 86).
    const auto placed = pack({{40, 20}, {40, 20}, {40, 20}}, options);
    EXPECT_EQ(placed[0], (Placement{4, 4}));
    EXPECT_EQ(placed[1], (Placement{48, 4}));
    EXPECT_EQ(placed[2], (Placement{4, 28}));
}

}  // namespace
}  // namespace vorlim
