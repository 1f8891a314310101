#include "pack/trim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlim {
namespace {

struct Dot {
    int x, y;
    std::uint8_t alpha;
};

struct TrimCase {
    std::string name;
    int width, height;
    bool opaque;            // every pixel alpha 255; otherwise alpha 0 except the dots
    std::vector<Dot> dots;  // pixels set on top, colour 10, 20, 30
    PixelRect expected;
};

class TrimTable : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, CutsAwayTransparentEdges) {
    const TrimCase& c = GetParam();
    Image image = *Image::create(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // Colour under alpha 0 must not count as visible.
            image.setPixel(x, y, {200, 100, 50, static_cast<std::uint8_t>(c.opaque ? 255 : 0)});
        }
    }
    for (const Dot& d : c.dots) image.setPixel(d.x, d.y, {10, 20, 30, d.alpha});
    EXPECT_EQ(opaqueBounds(image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTable,
    testing::Values(
        TrimCase{"Opaque", 7, 5, true, {}, {0, 0, 7, 5}},
        TrimCase{"FullyTransparentKeepsOnePixel", 9, 4, false, {}, {0, 0, 1, 1}},
        TrimCase{"SingleVisiblePixel", 9, 4, false, {{6, 2, 1}}, {6, 2, 1, 1}},
        TrimCase{"AlphaOnlyInTheBottomRightCorner", 8, 6, false, {{7, 5, 128}}, {7, 5, 1, 1}},
        TrimCase{"AlphaOnlyInTheTopLeftCorner", 8, 6, false, {{0, 0, 255}}, {0, 0, 1, 1}},
        TrimCase{
            "OddSizeWithTwoPixelsApart", 13, 11, false, {{3, 9, 255}, {10, 2, 1}}, {3, 2, 8, 8}},
        TrimCase{"OnePixelImage", 1, 1, true, {}, {0, 0, 1, 1}},
        TrimCase{"TransparentOnePixelImage", 1, 1, false, {}, {0, 0, 1, 1}}),
    [](const testing::TestParamInfo<TrimCase>& p) { return p.param.name; });

}  // namespace
}  // namespace vorlim
