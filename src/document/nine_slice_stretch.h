#pragma once

#include <optional>

#include "document/sprite_extras.h"
#include "image/image.h"

namespace vorlim {

// `picture` drawn at width x height as an engine draws a 9-slice sprite: the corners keep their
// size, the edges stretch along them and the centre both ways, each part by nearest pixel. When
// the size is smaller than two borders, those borders shrink in their proportion. Borders are
// clamped to the picture (left and right together at most its width); a centre with no pixels
// stays transparent. None for an empty size or picture, or a size the program does not hold.
std::optional<Image> stretchNineSlice(const Image& picture, const AtlasInsets& borders, int width,
                                      int height);

}  // namespace vorlim
