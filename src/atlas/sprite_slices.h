#pragma once

#include <vector>

#include "atlas/atlas_sprites.h"
#include "export/atlas_data.h"

// The steps of an atlas run for what a sprite carries beside its picture: 9-patch images, their
// borders, and animations from the sprites' names. A 9-patch image loses its markers where it is
// decoded (`sprite_images`).
namespace vorlim {

// A layout keeps whole files, so it cannot hold a 9-patch image without its markers.
AtlasResult<void> refuseNinePatchLayout(const AtlasRequest& request);

// A 9-patch image's sprite named without its ".9".
void nameNinePatches(std::vector<LoadedSprite>& sprites);

// The animations of `named`, each frame name taken as the first frame of that name (one that
// names no frame is left out, with a warning), and with `formats.animationsFromNames` those the
// frames' names make, unless `named` has one of the same name; a warning for each animation that
// a per-sheet JSON file cannot list.
void addAnimations(AtlasData& data, const FormatOptions& formats,
                   const std::vector<NamedAnimation>& named, std::vector<AtlasWarning>& warnings);

// Each frame's pivot, and its borders and padding from its sprite's image of `variant`, and the
// animations.
void addSliceData(AtlasData& data, const std::vector<LoadedSprite>& sprites, std::size_t variant,
                  const FormatOptions& formats, const std::vector<NamedAnimation>& named,
                  std::vector<AtlasWarning>& warnings);

}  // namespace vorlim
