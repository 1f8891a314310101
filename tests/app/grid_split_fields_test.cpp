// The Split Grid Sheet dialog's logic: the fields read as a grid, or refused with why, and the
// preview drawn from them.
#include "app/grid_split_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlim {
namespace {

TEST(GridSplitFields, FieldsThatMakeNoGridSayWhich) {
    struct Case {
        std::string name;
        GridSplitFields fields;
        std::string refusal;
    };
    const auto with = [](auto change) {
        GridSplitFields fields;
        change(fields);
        return fields;
    };
    const std::vector<Case> cases{
        {"no width", with([](GridSplitFields& f) { f.across = ""; }),
         "The cells' width must be a whole number from 1, not ''."},
        {"a zero height", with([](GridSplitFields& f) { f.down = "0"; }),
         "The cells' height must be a whole number from 1, not '0'."},
        {"columns that are not a number", with([](GridSplitFields& f) {
             f.by = GridSplitBy::ColumnsAndRows;
             f.across = "4x";
         }),
         "The number of columns must be a whole number from 1, not '4x'."},
        {"a negative margin", with([](GridSplitFields& f) { f.margin = "-1"; }),
         "The margin must be a whole number from 0, not '-1'."},
        {"a spacing too large", with([](GridSplitFields& f) { f.spacing = "99999999"; }),
         "The spacing must be a whole number from 0, not '99999999'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = gridCutOf(c.fields);
        ASSERT_TRUE(std::holds_alternative<std::string>(cut));
        EXPECT_EQ(std::get<std::string>(cut), c.refusal);
    }
    GridSplitFields grid;
    grid.by = GridSplitBy::ColumnsAndRows;
    grid.across = " 4 ";
    grid.down = "2";
    grid.margin = "1";
    grid.skipEmpty = true;
    const auto cut = gridCutOf(grid);
    ASSERT_TRUE(std::holds_alternative<GridCut>(cut)) << std::get<std::string>(cut);
    const GridCut& g = std::get<GridCut>(cut);
    EXPECT_FALSE(g.cell);
    EXPECT_EQ(g.grid, (std::pair{4, 2}));
    EXPECT_EQ(g.margin, 1);
    EXPECT_TRUE(g.skipEmpty);
}

// A 20 x 12 sheet, opaque white but for the top of its right half, cut with a 2-pixel margin
// into cells of 4 x 3 spaced by 2: 3 columns, 2 rows.
Image sheet() {
    Image image = *Image::create(20, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (!(x >= 10 && y < 5)) image.setPixel(x, y, {255, 255, 255, 255});
        }
    }
    return image;
}

GridSplitFields cells(bool skipEmpty) {
    GridSplitFields fields;
    fields.across = "4";
    fields.down = "3";
    fields.margin = "2";
    fields.spacing = "2";
    fields.skipEmpty = skipEmpty;
    return fields;
}

TEST(GridSplitPreview, OutlinesEachCellAndDarkensWhatIsLeftOut) {
    // 20 x 12 in a box of 100 x 100 grows five times.
    const GridSplitPreview preview = gridSplitPreview(sheet(), cells(false), 100, 100);
    ASSERT_EQ(preview.picture.width, 100);
    ASSERT_EQ(preview.picture.height, 60);
    EXPECT_TRUE(preview.usable);
    EXPECT_EQ(preview.summary, "6 cells of 4x3 (3 x 2).");
    const Rgba8 outline{0, 190, 255, 255};
    // The first cell spans sheet pixels 2..5 x 2..4: preview 10..29 x 10..24.
    EXPECT_EQ(preview.picture.pixel(10, 10), outline);
    EXPECT_EQ(preview.picture.pixel(29, 24), outline);
    EXPECT_EQ(preview.picture.pixel(20, 17), (Rgba8{255, 255, 255, 255})) << "inside the cell";
    EXPECT_EQ(preview.picture.pixel(5, 17), (Rgba8{102, 102, 102, 255})) << "the margin";
    EXPECT_EQ(preview.picture.pixel(32, 17), (Rgba8{102, 102, 102, 255})) << "the spacing";
}

TEST(GridSplitPreview, EmptyCellsAreCrossedOutOnlyWhenSkipped) {
    // The top right cell (sheet 14..17 x 2..4) is wholly transparent; its middle shows the
    // checkerboard, tinted red when it is left out.
    const Rgba8 kept = gridSplitPreview(sheet(), cells(false), 100, 100).picture.pixel(77, 17);
    const GridSplitPreview skipped = gridSplitPreview(sheet(), cells(true), 100, 100);
    const Rgba8 crossed = skipped.picture.pixel(77, 17);
    EXPECT_EQ(kept.r, kept.g);
    EXPECT_GT(crossed.r, 2 * crossed.g);
    EXPECT_EQ(skipped.summary, "6 cells of 4x3 (3 x 2), 1 empty one left out.");
    EXPECT_TRUE(skipped.usable);
    // The diagonals run from corner to corner.
    EXPECT_EQ(skipped.picture.pixel(71, 11), (Rgba8{230, 0, 0, 255}));
}

TEST(GridSplitPreview, ALargeSheetShrinksIntoTheBoxAndABadGridSaysWhy) {
    Image large = *Image::create(2000, 500);
    GridSplitFields fields;
    fields.across = "100";
    fields.down = "100";
    fields.skipEmpty = true;
    const GridSplitPreview preview = gridSplitPreview(large, fields, 480, 360);
    EXPECT_EQ(preview.picture.width, 480);
    EXPECT_EQ(preview.picture.height, 120);
    EXPECT_FALSE(preview.usable) << "every cell is empty";
    EXPECT_EQ(preview.summary,
              "100 cells of 100x100 (20 x 5), 100 empty ones left out: nothing "
              "to split.");

    fields.by = GridSplitBy::ColumnsAndRows;
    fields.across = "3";
    fields.down = "1";
    const GridSplitPreview refused = gridSplitPreview(large, fields, 480, 360);
    EXPECT_FALSE(refused.usable);
    EXPECT_EQ(refused.picture.width, 480) << "the sheet is still shown";
    EXPECT_EQ(refused.summary,
              "The 2000x500 sheet does not divide into 3x1 equal cells with that margin and "
              "spacing; give the cells' size instead.");
}

}  // namespace
}  // namespace vorlim
