#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "atlas/sprite_images.h"

namespace vorlim {

// A sprite of an atlas run with its image for each atlas.
struct LoadedSprite {
    AtlasSprite asked;  // as requested
    std::string name;
    std::vector<SpriteImage> images;  // one per variant
};

// The rules every sprite's images are made by: a factor per variant.
SpriteImageRules imageRulesFor(const AtlasRequest& request);

// Each file decoded once, all of them together, scaled and trimmed for every variant at once,
// and named; the ones that do not decode, and 9-patch images whose markers do not read, are
// reported in the order given. The failure when memory ran out or an image is too large to scale.
std::optional<AtlasFailure> loadSprites(const AtlasRequest& request, const AtlasProgress& progress,
                                        std::vector<LoadedSprite>& sprites,
                                        std::vector<AtlasWarning>& warnings);

// Named by their paths below the root folder; the refusal when the root is no folder, or an
// image lies outside it or would get no name.
std::optional<AtlasFailure> nameByPaths(std::vector<LoadedSprite>& sprites,
                                        const AtlasRequest& request);

// Names are compared as the data files write them: bytes that are not UTF-8 become U+FFFD, so
// two names may become one.
void warnAboutSameNames(const std::vector<LoadedSprite>& sprites,
                        std::vector<AtlasWarning>& warnings);
void warnAboutSameNames(std::span<const std::string> names, std::vector<AtlasWarning>& warnings);

AtlasFailure failureOf(AtlasFailureKind kind, std::string message);

}  // namespace vorlim
