#include "document/nine_slice_stretch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlim {
namespace {

// A picture whose every pixel tells where it came from: red its column, green its row.
Image coordinatePicture(int width, int height) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
        }
    }
    return image;
}

// The source column each target column shows along the first row, -1 where transparent.
std::vector<int> shownColumns(const Image& image) {
    std::vector<int> columns;
    for (int x = 0; x < image.width; ++x) {
        const Rgba8 p = image.pixel(x, 0);
        columns.push_back(p.a == 0 ? -1 : p.r);
    }
    return columns;
}

std::vector<int> shownRows(const Image& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y) {
        const Rgba8 p = image.pixel(0, y);
        rows.push_back(p.a == 0 ? -1 : p.g);
    }
    return rows;
}

struct StretchCase {
    std::string name;
    int sourceWidth;
    AtlasInsets borders;  // left and right only: the rows stay 1:1
    int width;
    std::vector<int> columns;
};

class NineSliceStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(NineSliceStretch, ShowsTheSourceColumnsAnEngineWould) {
    const StretchCase& c = GetParam();
    const Image source = coordinatePicture(c.sourceWidth, 2);
    const std::optional<Image> stretched = stretchNineSlice(source, c.borders, c.width, 2);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(shownColumns(*stretched), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NineSliceStretch,
    ::testing::Values(
        // Corners of 2 and 1 kept, the centre's 2 pixels drawn over 5.
        StretchCase{"WiderKeepsTheBordersAndStretchesTheCentre",
                    5,
                    {2, 0, 1, 0},
                    8,
                    {0, 1, 2, 2, 3, 3, 3, 4}},
        StretchCase{"SameSizeIsThePicture", 5, {2, 0, 1, 0}, 5, {0, 1, 2, 3, 4}},
        StretchCase{"NarrowerSqueezesOnlyTheCentre", 6, {2, 0, 2, 0}, 5, {0, 1, 3, 4, 5}},
        // 3 + 1 borders in 2 pixels: each keeps its share.
        StretchCase{"NarrowerThanTheBordersShrinksThemInProportion", 6, {3, 0, 1, 0}, 2, {1, 5}},
        StretchCase{"NoBordersStretchesTheWhole", 2, {0, 0, 0, 0}, 4, {0, 0, 1, 1}},
        StretchCase{"BordersPastThePictureAreClamped", 3, {5, 0, 5, 0}, 5, {0, 1, 2, -1, -1}},
        StretchCase{
            "CentreWithoutPixelsStaysTransparent", 4, {2, 0, 2, 0}, 6, {0, 1, -1, -1, 2, 3}}),
    [](const auto& row) { return row.param.name; });

TEST(NineSliceStretchRows, StretchTheCentreRowsAndKeepTheTopAndBottom) {
    const Image source = coordinatePicture(1, 4);
    const std::optional<Image> stretched = stretchNineSlice(source, {0, 1, 0, 1}, 1, 6);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(shownRows(*stretched), (std::vector<int>{0, 1, 1, 2, 2, 3}));
}

TEST(NineSliceStretchRows, EmptySizeOrPictureGivesNone) {
    const Image source = coordinatePicture(2, 2);
    EXPECT_FALSE(stretchNineSlice(source, {}, 0, 4));
    EXPECT_FALSE(stretchNineSlice(source, {}, 4, -1));
    EXPECT_FALSE(stretchNineSlice(Image{}, {}, 4, 4));
}

}  // namespace
}  // namespace vorlim
