#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "image/image.h"

namespace vorlim {

// How a grid sheet (an asset store's animation strip, a tile set) is cut: by the size of a cell
// or by the number of columns and rows, inside an outer margin, with spacing between cells.
struct GridCut {
    std::optional<std::pair<int, int>> cell;  // width, height
    std::optional<std::pair<int, int>> grid;  // columns, rows
    int margin = 0;
    int spacing = 0;
    bool skipEmpty = false;      // leave out cells with no pixel that is not wholly transparent
    bool rowAnimations = false;  // name cells by row, so that each row is an animation
};

// More cells than this are refused: a grid of 1x1 cells would write a file per pixel.
inline constexpr long long kMostGridCells = 65536;

struct GridCell {
    std::string name;  // "hero_03", or "hero_1_03" by rows
    int x = 0, y = 0, width = 0, height = 0;
    int row = 0;
};

// The cells of a sheet of `width` x `height` named after `base`, in reading order; why not, in
// one line: a grid that does not fit the sheet or cells of no pixel.
std::variant<std::vector<GridCell>, std::string> gridCells(int width, int height,
                                                           const GridCut& grid,
                                                           const std::string& base);

// Whether the cell holds a pixel that is not wholly transparent.
bool cellHasPixels(const Image& sheet, const GridCell& cell);

// The cell's pixels.
std::optional<Image> cellPicture(const Image& sheet, const GridCell& cell);

struct GridSplitOutcome {
    std::vector<GridCell> cells;         // those written, in reading order
    std::vector<std::string> paths;      // their files, in the same order
    std::optional<std::string> failure;  // one line; the cells before it stay written
};

// The cells of `sheet`, named after `base`, written as `folder`/NAME.png (the folder made when
// missing); with `skipEmpty`, those with no pixel that is not wholly transparent are left out.
GridSplitOutcome writeGridCells(const Image& sheet, const GridCut& grid, const std::string& base,
                                const std::string& folder);

}  // namespace vorlim
