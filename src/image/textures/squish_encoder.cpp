#include <squish.h>

#include "image/textures/block_encoders.h"

namespace vorlim {

namespace {

int colourFit(TextureQuality quality) {
    switch (quality) {
        case TextureQuality::Fast:
            return squish::kColourRangeFit;
        case TextureQuality::Medium:
            return squish::kColourClusterFit;
        case TextureQuality::Thorough:
            return squish::kColourIterativeClusterFit;
    }
    return squish::kColourClusterFit;
}

}  // namespace

// Pixels outside the image (mask bit clear) take no part in the fit.
void encodeBc1Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out) {
    squish::CompressMasked(rgba, mask, out, squish::kDxt1 | colourFit(quality));
}

void encodeBc3Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out) {
    squish::CompressMasked(rgba, mask, out, squish::kDxt5 | colourFit(quality));
}

}  // namespace vorlim
