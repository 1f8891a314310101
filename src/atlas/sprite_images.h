#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "base/long_work.h"
#include "document/image_batch.h"
#include "export/atlas_data.h"
#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {

// What a pack does to each image before it is packed.
struct SpriteImageRules {
    std::vector<double> factors;    // one atlas for each: scaled by it (and to the asked size)
    bool trim = false;              // transparent edges cut away
    bool identity = false;          // a digest kept, to find identical images without pixels
    std::uint64_t memoryBytes = 0;  // for decoded images in flight, and again for kept regions
    std::function<std::optional<Image>(const std::string& path)> decode;  // loadImageFile if none
};

// One image, for one atlas, as the pack holds it for the whole run.
struct SpriteImage {
    int width = 0;  // after scaling
    int height = 0;
    PixelRect region;  // the part that is packed
    // The region's pixels; none for an image too large to hold for the whole run, which is
    // decoded again for its sheet.
    std::shared_ptr<const Image> pixels;
    std::array<std::uint64_t, 2> digest{};  // of the region's pixels, with `identity`
    bool tooLargeToScale = false;           // to width x height
    // A 9-slice image's borders and padding, in its pixels after scaling; such an image is not
    // trimmed.
    std::optional<AtlasInsets> borders;
    std::optional<AtlasInsets> padding;
};

// The size an image of `width` x `height` is packed at: `asked` (none: its own) times `factor`,
// at least a pixel.
std::pair<int, int> scaledSize(int width, int height, const std::optional<SpriteSize>& asked,
                               double factor);

struct SpriteImages {
    std::vector<std::vector<SpriteImage>> images;  // per sprite, one per factor
    std::vector<DecodeEnd> ends;                   // per sprite
    // Per sprite: why the markers of its 9-patch image do not read; empty when they do or it has
    // none.
    std::vector<std::string> badMarkers;
};

// Regions above this are not held for the whole run but decoded again for their sheet, which
// needs only the part of them that it shows.
inline constexpr std::uint64_t kLargestHeldRegionBytes = std::uint64_t{64} << 20;

// Decodes each file of `sprites` once, within the memory budget, and at once scales and trims it
// for every atlas; a region's pixels are kept while they are no larger than
// kLargestHeldRegionBytes and all kept regions stay within the budget. A 9-patch image loses its
// markers first, which give its borders in place of the sprite's own; borders scale with the
// picture.
SpriteImages decodeSpriteImages(std::span<const AtlasSprite> sprites, const SpriteImageRules& rules,
                                WorkProgress& progress);

// For each image, the first earlier one whose region has the same size and pixels (pixels of
// alpha 0 equal whatever their colour), by their pixels where both are held and by their digests
// otherwise; none when there is no such image.
std::vector<std::optional<std::size_t>> identicalSpriteImages(
    std::span<const SpriteImage* const> images);

// What composeSheet draws `sheet` from: the held regions, and the images not held decoded again
// (a 9-patch image without its markers), each cut to the part of its region the sheet shows.
// `data`'s frames are changed to match (a source holds its frame's region alone). `unreadable`
// names an image that no longer decodes as it did.
struct SheetSources {
    std::vector<std::shared_ptr<const Image>> images;  // one per frame, null to draw nothing
    std::optional<std::string> unreadable;
};
// `decode` reads a file in place of loadImageFile when given.
SheetSources sheetSources(
    std::span<const AtlasSprite> sprites, std::span<const SpriteImage> images, double factor,
    std::uint64_t memoryBytes, std::size_t sheet, int extrude, AtlasData& data,
    const std::function<std::optional<Image>(const std::string& path)>& decode = {});

}  // namespace vorlim
