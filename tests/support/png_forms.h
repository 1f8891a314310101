#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "image/image.h"
#include "image/png/png_reduce.h"

// Small sheets, each of which `--png-optimize` writes in its own colour type and bit depth:
// what every decoder must read back exactly.
namespace vorlim::test {

// 37 x 150: an odd width leaves spare bits at the end of packed rows, and the rows span three
// of the bands counted apart.
inline constexpr int kFormWidth = 37;
inline constexpr int kFormHeight = 150;

// Colour `i` of `count` covers a run of pixels in reading order, so that each band holds only
// some of the colours and the whole set appears only when the bands are joined.
inline Image ramp(int count, const std::function<Rgba8(int)>& colour) {
    Image image = *Image::create(kFormWidth, kFormHeight);
    const long long pixels = static_cast<long long>(kFormWidth) * kFormHeight;
    for (int y = 0; y < kFormHeight; ++y)
        for (int x = 0; x < kFormWidth; ++x) {
            const long long at = static_cast<long long>(y) * kFormWidth + x;
            image.setPixel(x, y, colour(static_cast<int>(at * count / pixels)));
        }
    return image;
}

inline Rgba8 opaqueColour(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
            static_cast<std::uint8_t>(40 + i * 7), 255};
}

inline Rgba8 translucentColour(int i) {
    Rgba8 colour = opaqueColour(i);
    colour.a = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 128);
    return colour;
}

// Fully transparent pixels of different colours, beside two opaque ones.
inline Rgba8 transparentOfManyColours(int i) {
    if (i < 2) return opaqueColour(i);
    return {static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i * 3), 9, 0};
}

inline Rgba8 grey(int i) {
    const auto level = static_cast<std::uint8_t>(i);
    return {level, level, level, 255};
}

inline Rgba8 greyWithAlpha(int i) {
    const auto level = static_cast<std::uint8_t>(i);
    return {level, level, level, static_cast<std::uint8_t>(i / 256 * 100 + 50)};
}

struct FormCase {
    std::string name;
    std::function<Image()> make;
    PngColourType colourType;
    int bitDepth;
};

inline void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

inline const FormCase kForms[] = {
    {"OneColour", [] { return ramp(1, opaqueColour); }, PngColourType::Palette, 1},
    {"TwoColours", [] { return ramp(2, opaqueColour); }, PngColourType::Palette, 1},
    {"FourColours", [] { return ramp(4, opaqueColour); }, PngColourType::Palette, 2},
    {"SixteenColours", [] { return ramp(16, opaqueColour); }, PngColourType::Palette, 4},
    {"SeventeenColours", [] { return ramp(17, opaqueColour); }, PngColourType::Palette, 8},
    {"256Colours", [] { return ramp(256, opaqueColour); }, PngColourType::Palette, 8},
    {"257OpaqueColours", [] { return ramp(257, opaqueColour); }, PngColourType::Rgb, 8},
    {"257TranslucentColours", [] { return ramp(257, translucentColour); }, PngColourType::Rgba, 8},
    {"TranslucentPalette", [] { return ramp(200, translucentColour); }, PngColourType::Palette, 8},
    {"TransparentPixelsOfDifferentColours", [] { return ramp(12, transparentOfManyColours); },
     PngColourType::Palette, 4},
    {"ManyTransparentColours", [] { return ramp(400, transparentOfManyColours); },
     PngColourType::Rgba, 8},
    {"FewGreys", [] { return ramp(3, grey); }, PngColourType::Palette, 2},
    {"ManyGreys", [] { return ramp(256, grey); }, PngColourType::Grey, 8},
    {"GreyWithAlpha", [] { return ramp(400, greyWithAlpha); }, PngColourType::GreyAlpha, 8},
    {"Empty", [] { return *Image::create(kFormWidth, kFormHeight); }, PngColourType::Palette, 1},
};

}  // namespace vorlim::test
