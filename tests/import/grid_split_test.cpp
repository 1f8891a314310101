#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/grid_split.h"

namespace vorlim {
namespace {

std::vector<std::string> placesOf(const std::vector<GridCell>& cells) {
    std::vector<std::string> out;
    for (const GridCell& c : cells) {
        out.push_back(c.name + " " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                      std::to_string(c.width) + "x" + std::to_string(c.height));
    }
    return out;
}

TEST(GridSplit, CellsBySizeOrByCountInsideMarginAndSpacing) {
    struct Case {
        std::string name;
        int width, height;
        GridCut grid;
        std::vector<std::string> cells;
    };
    GridCut bySize;
    bySize.cell = std::pair{16, 16};
    GridCut spaced = bySize;
    spaced.margin = 2;
    spaced.spacing = 4;
    GridCut byCount;
    byCount.grid = std::pair{2, 1};
    GridCut byRows = spaced;
    byRows.rowAnimations = true;
    const std::vector<Case> cases{
        {"as many as fit, the rest left out",
         40,
         20,
         bySize,
         {"s_00 0,0 16x16", "s_01 16,0 16x16"}},
        {"inside the margin, between the spacing",
         62,
         42,
         spaced,
         {"s_00 2,2 16x16", "s_01 22,2 16x16", "s_02 42,2 16x16", "s_03 2,22 16x16",
          "s_04 22,22 16x16", "s_05 42,22 16x16"}},
        {"columns and rows of equal cells", 40, 20, byCount, {"s_00 0,0 20x20", "s_01 20,0 20x20"}},
        {"named by row for an animation each",
         42,
         42,
         byRows,
         {"s_00_00 2,2 16x16", "s_00_01 22,2 16x16", "s_01_00 2,22 16x16", "s_01_01 22,22 16x16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cells = gridCells(c.width, c.height, c.grid, "s");
        ASSERT_TRUE(std::holds_alternative<std::vector<GridCell>>(cells))
            << std::get<std::string>(cells);
        EXPECT_EQ(placesOf(std::get<std::vector<GridCell>>(cells)), c.cells);
    }
}

TEST(GridSplit, RefusesAGridThatDoesNotFitTheSheet) {
    GridCut tooLarge;
    tooLarge.cell = std::pair{64, 8};
    GridCut uneven;
    uneven.grid = std::pair{3, 1};
    GridCut allMargin;
    allMargin.cell = std::pair{1, 1};
    allMargin.margin = 10;
    GridCut tiny;
    tiny.cell = std::pair{1, 1};
    const std::vector<std::pair<GridCut, std::string>> cases{
        {tooLarge, "a cell of 64x8 does not fit in the 40x20 sheet"},
        {uneven, "the 40x20 sheet does not divide into 3x1 equal cells"},
        {allMargin, "the margin of 10 leaves nothing of the 40x20 sheet"},
    };
    for (const auto& [grid, message] : cases) {
        auto cells = gridCells(40, 20, grid, "s");
        ASSERT_TRUE(std::holds_alternative<std::string>(cells)) << message;
        EXPECT_NE(std::get<std::string>(cells).find(message), std::string::npos)
            << std::get<std::string>(cells);
    }
    auto many = gridCells(1000, 1000, tiny, "s");
    ASSERT_TRUE(std::holds_alternative<std::string>(many));
    EXPECT_NE(std::get<std::string>(many).find("1000000 cells, more than 65536"),
              std::string::npos);
}

TEST(GridSplit, EmptyCellsAreToldApartAndCellsKeepTheirPixels) {
    Image sheet = *Image::create(4, 2);
    sheet.setPixel(3, 1, {1, 2, 3, 4});
    const GridCell left{"a", 0, 0, 2, 2, 0};
    const GridCell right{"b", 2, 0, 2, 2, 0};
    EXPECT_FALSE(cellHasPixels(sheet, left));
    EXPECT_TRUE(cellHasPixels(sheet, right));
    const std::optional<Image> picture = cellPicture(sheet, right);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(1, 1), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(picture->pixel(0, 0), (Rgba8{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vorlim
