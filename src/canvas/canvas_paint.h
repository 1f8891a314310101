#pragma once

#include <vector>

#include "canvas/scaled_thumbnails.h"
#include "canvas/sprite_footprint.h"

namespace vorlim {

// Paints background, grid and the sprites described by `footprints` (one per element, in list
// order) into `picture`, touching only pixels inside `clip`.
void paintFootprints(const Document& doc, const std::vector<SpriteFootprint>& footprints,
                     Image& picture, const PixelRect& clip, ThumbnailDrawer& thumbnails);

}  // namespace vorlim
