#pragma once

#include <string>

#include "atlas/atlas_settings.h"
#include "image/image.h"
#include "image/textures/texture_containers.h"
#include "pack/pack.h"

namespace vorlim {

// The page of `format` beside the sheet `png`: "atlas.png" gives "atlas.bc7.ktx2".
std::string texturePagePath(const std::string& png, TextureFormat format,
                            TextureContainer container);

// The block side that placements keep to: 1 without pages or with --texture-align none.
int placementBlockSide(const PackSettings& settings);

// A sprite's size for packing on the block grid: its padded rectangle (the sprite, its extrusion
// on both sides and the padding after it) grown to whole blocks.
PackSize onBlockGrid(PackSize size, const PackSettings& settings);

// The border on the block grid: the first rectangles start on a block boundary.
int borderOnBlockGrid(const PackSettings& settings);

// The file of one page of the composed `sheet`, its sides padded with transparent pixels up to
// whole blocks; the error is one line naming the format.
TextureFileResult texturePageFile(const Image& sheet, TextureFormat format,
                                  const PackSettings& settings);

}  // namespace vorlim
