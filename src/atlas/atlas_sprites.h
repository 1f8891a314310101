#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "document/image.h"
#include "document/imaging/image_ops.h"

namespace vorlim {

// A sprite of an atlas run with its decoded image.
struct LoadedSprite {
    std::string path;
    std::string name;
    std::optional<SpriteSize> size;      // as requested; none: the natural size
    std::shared_ptr<const Image> image;  // shared by every sprite of the same file
    PixelRect region;                    // the part that is packed
    // A 9-slice sprite's borders and padding, in the pixels of `image`.
    std::optional<AtlasInsets> borders = {};
    std::optional<AtlasInsets> padding = {};
    std::optional<AtlasPivot> pivot = {};
};

// Each file decoded once, all of them together, and named; the ones that do not decode are
// reported in the order given.
std::vector<LoadedSprite> loadSprites(const AtlasRequest& request, const AtlasProgress& progress,
                                      std::vector<AtlasWarning>& warnings);

// Named by their paths below the root folder; the refusal when one lies outside it.
std::optional<AtlasFailure> nameByPaths(std::vector<LoadedSprite>& sprites,
                                        const AtlasRequest& request);

void warnAboutSameNames(const std::vector<LoadedSprite>& sprites,
                        std::vector<AtlasWarning>& warnings);

// Resampled as the export scales, to the requested size times `factor`, each file and size
// once; a sprite that keeps its natural size keeps its image.
std::optional<AtlasFailure> scaleSprites(std::vector<LoadedSprite>& sprites, double factor);

AtlasFailure failureOf(AtlasFailureKind kind, std::string message);

}  // namespace vorlim
