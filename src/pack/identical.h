#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {

struct ImageRegion {
    const Image* image = nullptr;
    PixelRect rect;  // inside the image
};

// For each region, the first earlier region with the same size and the same pixels, or none.
// Pixels of alpha 0 compare equal whatever their colour: the sheet holds them as (0, 0, 0, 0).
std::vector<std::optional<std::size_t>> findIdenticalRegions(
    const std::vector<ImageRegion>& regions);

}  // namespace vorlim
