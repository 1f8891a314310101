#include "import/grid_split.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/quoted_text.h"
#include "image/png/png_writer.h"

namespace vorlim {

namespace {

// Two digits, or as many as the largest number needs.
std::string numbered(int number, int largest) {
    const int digits = std::max<int>(2, static_cast<int>(std::to_string(largest).size()));
    std::string text = std::to_string(number);
    return std::string(
               static_cast<std::size_t>(std::max<int>(0, digits - static_cast<int>(text.size()))),
               '0') +
           text;
}

}  // namespace

std::variant<std::vector<GridCell>, std::string> gridCells(int width, int height,
                                                           const GridCut& grid,
                                                           const std::string& base) {
    const long long innerWidth = static_cast<long long>(width) - 2LL * grid.margin;
    const long long innerHeight = static_cast<long long>(height) - 2LL * grid.margin;
    if (innerWidth <= 0 || innerHeight <= 0) {
        return "the margin of " + std::to_string(grid.margin) + " leaves nothing of the " +
               std::to_string(width) + "x" + std::to_string(height) + " sheet";
    }
    long long cellWidth = 0, cellHeight = 0, columns = 0, rows = 0;
    if (grid.cell) {
        cellWidth = grid.cell->first;
        cellHeight = grid.cell->second;
        columns = (innerWidth + grid.spacing) / (cellWidth + grid.spacing);
        rows = (innerHeight + grid.spacing) / (cellHeight + grid.spacing);
        if (columns == 0 || rows == 0) {
            return "a cell of " + std::to_string(cellWidth) + "x" + std::to_string(cellHeight) +
                   " does not fit in the " + std::to_string(width) + "x" + std::to_string(height) +
                   " sheet";
        }
    } else {
        columns = grid.grid->first;
        rows = grid.grid->second;
        const long long spacedWidth = innerWidth - (columns - 1) * grid.spacing;
        const long long spacedHeight = innerHeight - (rows - 1) * grid.spacing;
        if (spacedWidth < columns || spacedHeight < rows || spacedWidth % columns != 0 ||
            spacedHeight % rows != 0) {
            return "the " + std::to_string(width) + "x" + std::to_string(height) +
                   " sheet does not divide into " + std::to_string(columns) + "x" +
                   std::to_string(rows) +
                   " equal cells with that margin and spacing; give the cells' size "
                   "instead";
        }
        cellWidth = spacedWidth / columns;
        cellHeight = spacedHeight / rows;
    }
    const long long count = columns * rows;
    if (count > kMostGridCells) {
        return "the grid makes " + std::to_string(count) + " cells, more than " +
               std::to_string(kMostGridCells);
    }
    std::vector<GridCell> cells;
    for (long long r = 0; r < rows; ++r) {
        for (long long c = 0; c < columns; ++c) {
            GridCell cell;
            cell.x = static_cast<int>(grid.margin + c * (cellWidth + grid.spacing));
            cell.y = static_cast<int>(grid.margin + r * (cellHeight + grid.spacing));
            cell.width = static_cast<int>(cellWidth);
            cell.height = static_cast<int>(cellHeight);
            cell.row = static_cast<int>(r);
            cell.name =
                grid.rowAnimations
                    ? base + "_" + numbered(static_cast<int>(r), static_cast<int>(rows - 1)) + "_" +
                          numbered(static_cast<int>(c), static_cast<int>(columns - 1))
                    : base + "_" +
                          numbered(static_cast<int>(r * columns + c), static_cast<int>(count - 1));
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

bool cellHasPixels(const Image& sheet, const GridCell& cell) {
    for (int y = cell.y; y < cell.y + cell.height; ++y) {
        for (int x = cell.x; x < cell.x + cell.width; ++x) {
            if (sheet.pixel(x, y).a != 0) return true;
        }
    }
    return false;
}

std::optional<Image> cellPicture(const Image& sheet, const GridCell& cell) {
    std::optional<Image> picture = Image::create(cell.width, cell.height);
    if (!picture) return std::nullopt;
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            picture->setPixel(x, y, sheet.pixel(cell.x + x, cell.y + y));
        }
    }
    return picture;
}

GridSplitOutcome writeGridCells(const Image& sheet, const GridCut& grid, const std::string& base,
                                const std::string& folder) {
    GridSplitOutcome outcome;
    auto cells = gridCells(sheet.width, sheet.height, grid, base);
    if (auto* refusal = std::get_if<std::string>(&cells)) {
        outcome.failure = std::move(*refusal);
        return outcome;
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (GridCell& cell : std::get<std::vector<GridCell>>(cells)) {
        if (grid.skipEmpty && !cellHasPixels(sheet, cell)) continue;
        const std::optional<Image> picture = cellPicture(sheet, cell);
        std::string path = (std::filesystem::path(folder) / (cell.name + ".png")).string();
        if (!picture || !writePngFile(*picture, path)) {
            outcome.failure = "could not write " + vorlim::quoted(path);
            return outcome;
        }
        outcome.cells.push_back(std::move(cell));
        outcome.paths.push_back(std::move(path));
    }
    return outcome;
}

}  // namespace vorlim
