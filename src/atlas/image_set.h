#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_sprites.h"
#include "atlas/pack_atlas.h"
#include "pack/pack_sheets.h"

namespace vorlim {

// A style sheet's image-set shows one sheet or another by the screen's resolution, through one
// background-position and size: every variant must hold each sprite at its base place times a
// whole ratio. So the variant of the smallest scale is packed, and the others are placed from it.
struct ImageSetPlan {
    std::size_t base = 0;     // the variant that is packed
    std::vector<int> ratios;  // per variant: its scale over the base's (1 for the base)
    int largestRatio = 1;
    // The base's sheet limits, divided so that the largest variant's sheets keep the asked ones.
    int canvasSide = 0;
    int maxSide = 0;
};

// Whether the run writes a style sheet for several variants.
bool needsImageSet(const AtlasRequest& request);

// The plan, or why the variants cannot share one: a ratio that is not whole, two variants of one
// scale, a fixed sheet side that does not divide, --pot with a ratio that is no power of two.
AtlasResult<ImageSetPlan> imageSetPlan(const AtlasRequest& request);

// The aliases that hold in every variant (none when `alias` is off), after each sprite's region
// is widened to one part of its picture in all variants: the base's region and the others' over
// their ratios, united, and in each variant that times its ratio. What a region gains was cut away
// as transparent. The refusal names a sprite that is not exactly its ratio times as large; it
// fails when memory runs out.
AtlasResult<std::vector<std::optional<std::size_t>>> alignForImageSet(
    std::vector<LoadedSprite>& sprites, const AtlasRequest& request, const ImageSetPlan& plan);

// The base's packing for a variant `ratio` times as large.
PackedSheets scaledPacking(const PackedSheets& packed, int ratio);

}  // namespace vorlim
