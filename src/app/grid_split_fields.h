#pragma once

#include <string>
#include <variant>

#include "image/image.h"
#include "import/grid_split.h"

namespace vorlim {

// File > Split Grid Sheet...'s dialog without its toolkit: what its fields hold as typed, the
// grid they give and the preview that follows them.

enum class GridSplitBy { CellSize, ColumnsAndRows };

struct GridSplitFields {
    GridSplitBy by = GridSplitBy::CellSize;
    std::string across = "32";  // the cells' width, or the number of columns
    std::string down = "32";    // their height, or the number of rows
    std::string margin = "0";
    std::string spacing = "0";
    bool skipEmpty = false;
    bool rowAnimations = false;  // cells named by row, and an animation made of each row
    std::string folder;          // where the cells' files go
    bool addToDocument = true;   // off: the files are only written
    friend bool operator==(const GridSplitFields&, const GridSplitFields&) = default;
};

// The preview's picture fits in this box.
inline constexpr int kGridPreviewWidth = 480;
inline constexpr int kGridPreviewHeight = 360;

struct GridSplitPreview {
    Image picture;        // the sheet over a checkerboard with the cells outlined on it
    std::string summary;  // "24 cells of 32x32 (6 x 4), 3 empty left out", or why there are none
    bool usable = false;  // the fields make a grid that fits the sheet
};

// The cut the fields give, or why they give none, in one sentence.
std::variant<GridCut, std::string> gridCutOf(const GridSplitFields& fields);

// The sheet fitted to a box of `boxWidth` x `boxHeight` (enlarged by whole steps when small,
// shrunk when large, pixels never blurred), the margin and spacing darkened, each cell outlined
// and, when empty cells are skipped, those crossed out in red.
GridSplitPreview gridSplitPreview(const Image& sheet, const GridSplitFields& fields,
                                  int boxWidth = kGridPreviewWidth,
                                  int boxHeight = kGridPreviewHeight);

}  // namespace vorlim
