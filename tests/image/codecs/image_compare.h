#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/image.h"

namespace vorlim::testing {

struct PixelDifference {
    int maxChannel = 0;      // largest difference of one channel
    double meanChannel = 0;  // mean difference over all compared channels
};

// Compares two images of the same size. Pixels fully transparent in both are skipped: their
// colour is invisible and decoders differ in what they leave there.
PixelDifference comparePixels(const Image& a, const Image& b);

// stb_image's decode as straight RGBA8, an independent second opinion for PNG and GIF.
std::optional<Image> decodeWithStb(std::span<const std::uint8_t> bytes);

std::string sha256OfPixels(const Image& image);

}  // namespace vorlim::testing
