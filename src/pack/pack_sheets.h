#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "pack/pack.h"

namespace vorlim {

// Choosing sheet sizes and spreading sprites over several sheets, on top of `pack`.

inline constexpr int kLargestSheetSide = 8192;

struct SheetLimits {
    // Every sheet exactly this size; none: each sheet as small as its sprites allow.
    std::optional<SheetSize> fixed;
    // For sheets that are not fixed: the longest side (at most kLargestSheetSide), both sides
    // powers of two, a square sheet.
    int maxSide = 4096;
    bool powerOfTwo = false;
    bool square = false;
    // Sprites that do not fit go on further sheets.
    bool multipack = false;
};

struct SheetPlacement {
    std::size_t sheet = 0;
    Placement placement;
};

struct PackedSheets {
    std::vector<SheetSize> sheets;
    // In input order; std::nullopt for a sprite that fits no sheet. Rows on a fixed sheet
    // without multipack place every sprite, also beyond the sheet's bottom, as the Layout
    // button does; liesInsideSheet tells which ones are cut off.
    std::vector<std::optional<SheetPlacement>> sprites;
    // Best effort's search of some sheet was cut short (SizedPlacements::searchCut).
    bool searchCut = false;
};

// `options` gives the algorithm and spacing; its sheet size is chosen here. Without multipack
// everything goes on sheet 0: for a sheet that is not fixed, the smallest that holds every
// sprite, or when none does, the largest allowed with what fits on it.
PackedSheets packSheets(const std::vector<PackSize>& sizes, PackOptions options,
                        const SheetLimits& limits);

struct SizedPlacements {
    SheetSize sheet;
    std::vector<Placement> placements;
    // Best effort's search reached its time limit before its work was done: the sheet may be
    // larger than the work would have found, and depend on the machine and its load.
    bool searchCut = false;
};

// The smallest sheet within `limits` (its `fixed` and `multipack` ignored) that holds every
// sprite, with their places; none when the largest allowed does not. Among sheets within 1 % of
// the smallest area, the one with the shorter longest side, then the squarer.
std::optional<SizedPlacements> packSmallestSheet(const std::vector<PackSize>& sizes,
                                                 PackOptions options, const SheetLimits& limits);

}  // namespace vorlim
