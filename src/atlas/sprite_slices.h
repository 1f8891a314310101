#pragma once

#include <optional>
#include <vector>

#include "atlas/atlas_sprites.h"
#include "export/atlas_data.h"

// The steps of an atlas run for what a sprite carries beside its picture: 9-patch images, their
// borders through scaling, and animations from the sprites' names.
namespace vorlim {

// A layout keeps whole files, so it cannot hold a 9-patch image without its markers.
std::optional<AtlasFailure> refuseNinePatchLayout(const AtlasRequest& request);

// A 9-patch image becomes its picture without the markers, with the borders and padding they
// give, named without its ".9"; one whose markers do not read is skipped with the reason.
void readNinePatches(std::vector<LoadedSprite>& sprites, std::vector<AtlasWarning>& warnings);

// The natural size of each sprite's image, taken before scaling for scaleBorders.
std::vector<SpriteSize> imageSizes(const std::vector<LoadedSprite>& sprites);

// The borders and padding of sprites resampled from `before`, in the pixels of their image now.
void scaleBorders(std::vector<LoadedSprite>& sprites, const std::vector<SpriteSize>& before);

// The animations of `named`, each frame name taken as the first frame of that name (one that
// names no frame is left out, with a warning), and with `formats.animationsFromNames` those the
// frames' names make, unless `named` has one of the same name; a warning for each animation that
// a per-sheet JSON file cannot list.
void addAnimations(AtlasData& data, const FormatOptions& formats,
                   const std::vector<NamedAnimation>& named, std::vector<AtlasWarning>& warnings);

// Each frame's pivot, borders and padding from its sprite, and the animations.
void addSliceData(AtlasData& data, const std::vector<LoadedSprite>& sprites,
                  const FormatOptions& formats, const std::vector<NamedAnimation>& named,
                  std::vector<AtlasWarning>& warnings);

}  // namespace vorlim
