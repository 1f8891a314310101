#pragma once

#include <optional>

#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {

// The part `region` (in target coordinates) of `source` scaled to width x height, pixel for pixel
// what resampleMitchell would give there; scaled sprites far larger than what is shown stay cheap.
// Requires width > 0, height > 0 and a non-empty region inside (0, 0, width, height).
std::optional<Image> resampleMitchellRegion(const Image& source, int width, int height,
                                            const PixelRect& region);

}  // namespace vorlim
