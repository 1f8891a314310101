#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

namespace vorlim {

// Lossless colour reduction: the smallest PNG pixel form that holds exactly an image's RGBA
// pixels, transparent pixels' colours included.

// The values are the colour type bytes a PNG stores.
enum class PngColourType : std::uint8_t {
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    Rgba = 6,
};

struct PngPixelForm {
    PngColourType colourType = PngColourType::Rgba;
    int bitDepth = 8;  // 1, 2, 4 or 8; below 8 only for a palette
    // For a palette: every colour once, those with alpha below 255 first, so that the tRNS chunk
    // stops after them.
    std::vector<Rgba8> palette;

    std::size_t rowBytes(int width) const;
    // The distance PNG's filters look back: bytes per pixel, at least 1.
    std::size_t filterStep() const;
    friend bool operator==(const PngPixelForm&, const PngPixelForm&) = default;
};

// At most 256 colours: a palette of the fewest bits that holds them (8-bit grey instead where
// every pixel is opaque grey and more than 16 colours need 8 bits anyway). More: grey, grey with
// alpha, RGB where every pixel is grey or opaque, else RGBA. The colours are counted and the
// pixels looked at on every worker thread.
PngPixelForm smallestPixelForm(const Image& image);

// The image's rows in `form` as a PNG stores them before filtering: no filter type bytes; below
// 8 bits the first pixel in the highest bits and the last byte's spare bits zero. Every colour
// of the image must be in the form's palette. Packed on every worker thread.
std::vector<std::uint8_t> packPixels(const Image& image, const PngPixelForm& form);

}  // namespace vorlim
