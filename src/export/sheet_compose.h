#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "export/atlas_data.h"
#include "image/image.h"

namespace vorlim {

// Draws the frames of one sheet onto a transparent image of the sheet's size: each frame's
// region of its source image (offset and size from the frame, in the sprite's own orientation),
// turned as `data.rotation` says when the frame is rotated, blended source-over at the frame's
// place and cut off at the sheet's edges. With `extrude` the region's outermost pixels are
// repeated that many times outward (corners take the corner pixel). Frames that are aliases, or
// whose source is null, draw nothing. `sources` holds one image per frame. None when the sheet
// image cannot be created.
std::optional<Image> composeSheet(const AtlasData& data, std::size_t sheet,
                                  const std::vector<const Image*>& sources, int extrude);

// Colour channels multiplied by alpha, rounded to the nearest.
void premultiplyAlpha(Image& image);

}  // namespace vorlim
