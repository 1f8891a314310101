#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vorlim {

// MaxRects (Jylanki, "A Thousand Ways to Pack the Bin") on whole pixels. The bin keeps every
// maximal free rectangle; each sprite goes into the free rectangle the heuristic scores best.

// Which free rectangle a sprite goes into.
enum class FreeRectChoice {
    BestShortSideFit,  // the smallest leftover on the shorter side
    BestLongSideFit,   // the smallest leftover on the longer side
    BestAreaFit,       // the smallest free rectangle that holds it
    BottomLeft,        // the lowest top edge, then the leftmost (Tetris-like)
    ContactPoint,      // the most edge length shared with placed sprites and the bin's edges
};

// In which order the sprites are offered; larger first, ties kept in input order.
enum class SortOrder {
    Area,
    Perimeter,
    LongerSide,
    Width,
    Height,
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

struct BinPlacement {
    int x = 0;
    int y = 0;
    bool rotated = false;  // covers height x width
    friend bool operator==(const BinPlacement&, const BinPlacement&) = default;
};

using BinPlacements = std::vector<std::optional<BinPlacement>>;

// Larger bins are cut to this; no image is larger.
inline constexpr int kLargestBinSide = 1 << 15;

// One pass with one heuristic and one order. Sizes must be positive.
BinPlacements packMaxRectsPass(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                               bool allowRotation, FreeRectChoice choice, SortOrder order);

// How the sprites lie before a pass, which turns those it must.
enum class Orientation {
    AsGiven,
    Wide,  // every sprite wider than high
    Tall,  // every sprite higher than wide
};

// One pass as a search tries it.
struct MaxRectsTrial {
    FreeRectChoice choice = FreeRectChoice::BestShortSideFit;
    SortOrder order = SortOrder::Area;
    bool rotate = false;
    // Not 0: the order is shuffled a little among sprites of nearly the same size, each
    // jitter in its own way.
    unsigned jitter = 0;
    // Other than AsGiven only where turning is allowed.
    Orientation orientation = Orientation::AsGiven;
};

// The passes tried, in the order that breaks ties: every heuristic with every order (with
// `fast`, the few that win most often), each without turning sprites (unless `turnedOnly`);
// where turning is allowed, each again with it. Turning is only ever an extra try, so allowing
// it never loses.
std::vector<MaxRectsTrial> maxRectsTrials(bool allowRotation, bool fast = false,
                                          bool turnedOnly = false);

// Every trial; keeps the result that places the most, then the most area, then uses the
// smallest extent, then the first tried.
BinPlacements packMaxRects(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                           const std::vector<MaxRectsTrial>& trials);
BinPlacements packMaxRects(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                           bool allowRotation);

// One trial that gives up at the first sprite without a place: every placement, or none.
std::optional<BinPlacements> packMaxRectsAll(const std::vector<PixelSize>& sizes, int binWidth,
                                             int binHeight, const MaxRectsTrial& trial);

// The extent placements use: the right and bottom edges of the farthest sprites.
PixelSize usedExtent(const std::vector<PixelSize>& sizes, const BinPlacements& placements);

// Whether an extent is of no use; then so must be every extent at least as wide and as high.
using ExtentTest = std::function<bool(PixelSize extent)>;

// What packMaxRects returns, when that places every sprite and its extent is not `hopeless`;
// none otherwise. Cheaper: a pass stops as soon as it cannot be the one kept or is hopeless.
std::optional<BinPlacements> packMaxRectsEvery(const std::vector<PixelSize>& sizes, int binWidth,
                                               int binHeight,
                                               const std::vector<MaxRectsTrial>& trials,
                                               const ExtentTest& hopeless);

}  // namespace vorlim
