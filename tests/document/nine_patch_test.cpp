#include "document/nine_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/image_import.h"

namespace vorlim {
namespace {

// One character a pixel: '.' transparent, '#' opaque black, 'o' and 'x' picture pixels (white,
// blue), 'r' red, 'g' half-transparent black.
Image imageOf(const std::vector<std::string>& rows) {
    Image image =
        *Image::create(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            switch (rows[y][x]) {
                case '#':
                    image.setPixel(x, y, {0, 0, 0, 255});
                    break;
                case 'o':
                    image.setPixel(x, y, {255, 255, 255, 255});
                    break;
                case 'x':
                    image.setPixel(x, y, {0, 0, 255, 255});
                    break;
                case 'r':
                    image.setPixel(x, y, {255, 0, 0, 255});
                    break;
                case 'g':
                    image.setPixel(x, y, {0, 0, 0, 128});
                    break;
                default:
                    break;
            }
        }
    }
    return image;
}

struct PatchCase {
    std::string name;
    std::vector<std::string> rows;
    AtlasInsets borders;
    std::optional<AtlasInsets> padding;
};

class NinePatchMarkers : public testing::TestWithParam<PatchCase> {};

TEST_P(NinePatchMarkers, GiveBordersAndPaddingAndLeaveThePictureWithoutThem) {
    const PatchCase& c = GetParam();
    const Image marked = imageOf(c.rows);
    auto read = readNinePatch(marked);
    ASSERT_TRUE(std::holds_alternative<NinePatch>(read)) << std::get<std::string>(read);
    const NinePatch& patch = std::get<NinePatch>(read);
    EXPECT_EQ(patch.marks.borders, c.borders);
    EXPECT_EQ(patch.marks.padding, c.padding);
    ASSERT_EQ(patch.picture.width, marked.width - 2);
    ASSERT_EQ(patch.picture.height, marked.height - 2);
    for (int y = 0; y < patch.picture.height; ++y) {
        for (int x = 0; x < patch.picture.width; ++x) {
            EXPECT_EQ(patch.picture.pixel(x, y), marked.pixel(x + 1, y + 1)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NinePatchMarkers,
    testing::Values(
        // The corners belong to no edge: black ones are ignored, as libGDX does.
        PatchCase{"SplitOnly",
                  {"#.##..",  //
                   "#oxoo.",  //
                   "#oooo.",  //
                   ".oooo.",  //
                   "......"},
                  {1, 0, 1, 1},
                  std::nullopt},
        PatchCase{"SplitAndPadding",
                  {"..##..",  //
                   ".oooo.",  //
                   "#ooxo#",  //
                   ".oooo.",  //
                   ".###.."},
                  {1, 1, 1, 1},
                  AtlasInsets{0, 1, 1, 1}},
        // Android's rule: along an edge without a content line, the content is the middle.
        PatchCase{"PaddingOnTheBottomOnly",
                  {"..##..",  //
                   "#oooo.",  //
                   ".oooo.",  //
                   ".oooo.",  //
                   "...##."},
                  {1, 0, 1, 2},
                  AtlasInsets{2, 0, 0, 2}},
        PatchCase{"TopLineOnlyStretchesTheWholeHeight",
                  {".####.",  //
                   ".oooo.",  //
                   ".oooo.",  //
                   "......"},
                  {0, 0, 0, 0},
                  std::nullopt},
        PatchCase{"SmallestPicture",
                  {".#.",  //
                   "#o.",  //
                   "..."},
                  {0, 0, 0, 0},
                  std::nullopt}),
    [](const testing::TestParamInfo<PatchCase>& param) { return param.param.name; });

struct RefusedCase {
    std::string name;
    std::vector<std::string> rows;
    std::string reason;
};

class NinePatchRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(NinePatchRefused, SaysWhy) {
    const RefusedCase& c = GetParam();
    auto read = readNinePatch(imageOf(c.rows));
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NinePatchRefused,
    testing::Values(
        RefusedCase{"RedMarker",
                    {"..#r..",  //
                     "#oooo.",  //
                     "......"},
                    "the pixel at (3, 0) on the 9-patch border is neither black nor transparent"},
        RefusedCase{"HalfTransparentMarker",
                    {"..##..",  //
                     "#oooo.",  //
                     "....g."},
                    "the pixel at (4, 2) on the 9-patch border is neither black nor transparent"},
        RefusedCase{"PictureColourOnTheBorder",
                    {"..##..",  //
                     "xoooo.",  //
                     "......"},
                    "the pixel at (0, 1) on the 9-patch border is neither black nor transparent"},
        RefusedCase{"TwoLinesOnTop",
                    {".#.#..",  //
                     "#oooo.",  //
                     "......"},
                    "the 9-patch markers on the top edge are not one unbroken line"},
        RefusedCase{"BrokenRightLine",
                    {"..##..",  //
                     ".oooo#",  //
                     ".oooo.",  //
                     ".oooo#",  //
                     "......"},
                    "the 9-patch markers on the right edge are not one unbroken line"},
        RefusedCase{"NoStretchMarkers",
                    {"......",  //
                     ".oooo#",  //
                     ".###.."},
                    "it has no 9-patch markers on its top or left edge"},
        RefusedCase{"TooSmall",
                    {"##",  //
                     "#o"},
                    "it is 2x2 pixels, too small for a 9-patch: the markers and the picture "
                    "need at least 3x3"},
        RefusedCase{"OneRow",
                    {"#o#o#"},
                    "it is 5x1 pixels, too small for a 9-patch: the markers and the picture "
                    "need at least 3x3"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

TEST(NinePatchFiles, AreNamedWithoutTheirDoubleExtension) {
    struct Case {
        std::string_view path;
        bool ninePatch;
        std::string_view name;
    };
    for (const Case& c :
         {Case{"ui/button.9.png", true, "button"}, Case{"UI/Panel.9.PNG", true, "Panel"},
          Case{"a.b.9.png", true, "a.b"}, Case{"button.png", false, ""},
          Case{"ui/.9.png", false, ""}, Case{"x9.png", false, ""}, Case{"button.9.jpg", false, ""},
          Case{"button.9.png/inside.png", false, ""}}) {
        EXPECT_EQ(isNinePatchPath(c.path), c.ninePatch) << c.path;
        if (c.ninePatch) {
            EXPECT_EQ(withoutNinePatchMark(fileNameWithoutExtension(c.path)), c.name) << c.path;
        }
    }
}

}  // namespace
}  // namespace vorlim
