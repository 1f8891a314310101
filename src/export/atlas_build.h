#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "export/atlas_data.h"
#include "image/image_ops.h"

namespace vorlim {

// One listed sprite after packing.
struct PackedSprite {
    std::string name;
    int sourceWidth = 0;  // the image's size (after any scaling)
    int sourceHeight = 0;
    PixelRect region;  // the part of the image that is packed: all of it unless trimmed
    std::size_t sheet = 0;
    long long x = 0;  // the region's top-left corner in the sheet
    long long y = 0;
    bool rotated = false;                // the region lies turned by 90 degrees
    std::optional<std::size_t> aliasOf;  // an earlier sprite whose region this one shares
};

// The atlas data of packed sprites, one frame per sprite in the same order. A frame is trimmed
// when its region is less than the whole image.
AtlasData atlasDataFor(const std::vector<PackedSprite>& sprites, std::vector<AtlasSheet> sheets,
                       RotationDirection rotation, bool premultipliedAlpha);

}  // namespace vorlim
