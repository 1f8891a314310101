#pragma once

#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {

// The smallest rectangle holding every pixel whose alpha is above 0: rows and columns of alpha 0
// at the edges are cut away. A fully transparent (or empty) image keeps a 1 x 1 region at its
// top-left corner, so that every sprite still has a frame.
PixelRect opaqueBounds(const Image& image);

}  // namespace vorlim
