#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <utility>

#include "document/document.h"
#include "document/image.h"

// Images that several benchmarks draw, scale or encode.
namespace vorlim::bench {

inline Image noisyImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Image image = *Image::create(width, height);
    for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
}

// A preview-sized pattern with some transparent pixels; `seed` makes each one different.
inline std::shared_ptr<const Image> patternThumbnail(int seed) {
    Image image = *Image::create(kThumbnailSide, kThumbnailSide);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.setPixel(x, y,
                           Rgba8{static_cast<std::uint8_t>(x * 2 + seed),
                                 static_cast<std::uint8_t>(y * 2), static_cast<std::uint8_t>(x ^ y),
                                 static_cast<std::uint8_t>((x + y) % 8 == 0 ? 0 : 255)});
        }
    }
    return std::make_shared<const Image>(std::move(image));
}

}  // namespace vorlim::bench
