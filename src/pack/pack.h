#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "pack/pack_maxrects.h"

namespace vorlim {

// Pure packing: sprite sizes and options in, placements out. Nothing here knows the editor, the
// document or files.

enum class PackAlgorithm {
    Rows,      // the Layout button: tallest first, left to right, a new row at the right edge
    MaxRects,  // the MaxRects family: several heuristics and sort orders, the tightest kept
};

// Sizes are sheet pixels.
//  - Rows keeps fractions exactly: a sprite of width 100.5 moves the next one to x = 100.5. A
//    width that is not finite does not advance the row, so later sprites keep finite places; a
//    NaN height sorts after every number.
//  - MaxRects packs whole pixels: each side is rounded with toDrawingPixel first. A side that is
//    not finite, comes to 0 or less, or exceeds the largest image side has no place
//    (std::nullopt), as it could not be drawn.
// How hard MaxRects and the choice of a sheet size search for a tighter sheet.
enum class PackEffort {
    Fast,    // a few heuristics on a few sheet widths
    Normal,  // every heuristic and sort order on a few dozen sheet widths
    // Normal, then sheets of each of many widths cut ever closer to the sprites' area, a fixed
    // amount of work: the result never depends on the threads or the machine's speed.
    Best,
};

struct PackSize {
    float width = 0;
    float height = 0;
};

// Padding, border and extrusion are not negative.
struct PackOptions {
    PackAlgorithm algorithm = PackAlgorithm::Rows;
    int sheetWidth = 1024;
    // None: there is no bottom edge, and rows go on downward without limit (the Layout button).
    // MaxRects without a height packs a square sheet.
    std::optional<int> sheetHeight;
    // At least this many pixels between the occupied rectangles of any two sprites.
    int padding = 0;
    // At least this many pixels between every occupied rectangle and the sheet's edges.
    int border = 0;
    // The occupied rectangle is the sprite grown by this much on every side.
    int extrude = 0;
    // MaxRects may turn a sprite by 90 degrees where that packs tighter; the passes without
    // turning are tried too, so allowing it never gives a larger sheet.
    bool allowRotation = false;
    PackEffort effort = PackEffort::Normal;
    // Best effort stops here even before its work is done, only as a safety: a search cut
    // short may give another sheet on a slower or busier machine.
    int effortMilliseconds = 10'000;
};

struct Placement {
    // The sprite's own top-left corner (inside its extrusion).
    float x = 0;
    float y = 0;
    // The sprite lies turned by 90 degrees: it covers height x width in the sheet.
    bool rotated = false;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// Whether the occupied rectangle lies inside the sheet minus its border (without a sheet height,
// only the right edge counts). A placement with non-finite edges does not.
bool liesInsideSheet(const PackSize& size, const Placement& placement, const PackOptions& options);

// One placement per size, in input order; std::nullopt for a sprite that did not fit inside the
// sheet minus its border. Deterministic: the same input gives the same placements.
std::vector<std::optional<Placement>> pack(const std::vector<PackSize>& sizes,
                                           const PackOptions& options);

struct SheetSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const SheetSize&, const SheetSize&) = default;
};

// Whether a sheet is of no use; then so must be every sheet at least as wide and as high.
using SheetTest = std::function<bool(SheetSize atLeast)>;

// MaxRects's placements (`pack` with that algorithm), when it places every sprite and the sheet
// they need is not `hopeless`; none otherwise. Cheaper than `pack` where `hopeless` cuts short
// the tries that cannot be kept.
std::optional<std::vector<Placement>> packEveryMaxRects(const std::vector<PackSize>& sizes,
                                                        const PackOptions& options,
                                                        const SheetTest& hopeless);
// The same with the given trials in place of those of `options`.
std::optional<std::vector<Placement>> packEveryMaxRects(const std::vector<PackSize>& sizes,
                                                        const PackOptions& options,
                                                        const std::vector<MaxRectsTrial>& trials,
                                                        const SheetTest& hopeless);

// The MaxRects trials of the options' effort and rotation.
std::vector<MaxRectsTrial> maxRectsTrialsFor(const PackOptions& options);

// One MaxRects trial on the sheet of `options`, given up at the first sprite without a place:
// every placement, or none.
std::optional<std::vector<Placement>> packEveryMaxRectsTrial(const std::vector<PackSize>& sizes,
                                                             const PackOptions& options,
                                                             const MaxRectsTrial& trial);

}  // namespace vorlim
