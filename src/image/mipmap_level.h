#pragma once

#include <optional>

#include "image/image.h"

namespace vorlim {

// The levels of a full mipmap chain of a width x height image, itself included, down to 1x1.
int mipmapLevelCount(int width, int height);

// The next level below `level`: each side halved (rounded down, at least 1), each pixel the
// average of the 2x2 pixels above it (a 3-pixel span at an odd side's last pixel). Colour is
// weighted by alpha, so transparent pixels do not darken an edge; a pixel over only transparent
// pixels keeps their plain average. With `premultiplied` the pixels already carry their alpha and
// every channel is averaged alike. Each pixel reads only the pixels it covers, so a sprite whose
// cell starts on a multiple of 2^k keeps its own pixels down to level k (resampleMitchell, whose
// reach widens as it shrinks, would take its neighbours' from level 1 on).
// None when memory is short.
std::optional<Image> nextMipmapLevel(const Image& level, bool premultiplied);

}  // namespace vorlim
