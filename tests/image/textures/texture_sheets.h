#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "image/image.h"

// Small sheets of mixed art for the texture encoders, and how close a decoded page comes.
namespace vorlim::test {

struct TextureSheet {
    std::string name;
    int width;
    int height;
    // Straight RGBA of pixel (x, y).
    std::function<Rgba8(int x, int y)> pixel;
};

inline std::uint8_t byteOf(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Noise that is the same on every run.
inline int hashNoise(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 31) - 16;
}

// A shaded ball with a soft edge on a transparent ground.
inline Rgba8 ball(int x, int y, double cx, double cy, double radius) {
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const double alpha = std::clamp(radius - d + 0.5, 0.0, 1.0);
    if (alpha <= 0) return {0, 0, 0, 0};
    const double light = 1.0 - d / radius * 0.6;
    return {byteOf(230 * light), byteOf(90 + 100 * light), byteOf(40 + x * 3), byteOf(255 * alpha)};
}

// Gradients, hard-edged stripes and noise, opaque.
inline Rgba8 mixedArt(int x, int y) {
    if ((x / 5 + y / 7) % 3 == 0) return {20, 20, byteOf(200 + hashNoise(x, y)), 255};
    return {byteOf(x * 6 + hashNoise(x, y)), byteOf(y * 5), byteOf(128 + (x - y) * 2), 255};
}

inline std::vector<TextureSheet> textureSheets() {
    return {
        {"OneSprite", 24, 24, [](int x, int y) { return ball(x, y, 12, 12, 11); }},
        {"OddSides", 37, 21, mixedArt},
        {"Opaque", 64, 48, mixedArt},
        {"Transparent", 40, 36,
         [](int x, int y) {
             if (x >= 20) return ball(x, y, 30, 18, 9);
             return y < 18 ? mixedArt(x, y) : Rgba8{0, 0, 0, 0};
         }},
        {"OnePixel", 1, 1,
         [](int, int) {
             return Rgba8{200, 100, 50, 255};
         }},
    };
}

inline Image drawSheet(const TextureSheet& sheet) {
    Image image = *Image::create(sheet.width, sheet.height);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) image.setPixel(x, y, sheet.pixel(x, y));
    }
    return image;
}

struct PageQuality {
    double rgbPsnr;    // over the pixels with enough coverage: colour under alpha 0 is free
    double alphaPsnr;  // over every pixel
    int worstAlpha;    // the largest alpha difference
};

inline double psnr(double squaredError, double samples) {
    if (squaredError == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * samples / squaredError);
}

// How close `decoded` (RGBA rows) comes to `source`; colour counts where the source's alpha is
// at least `colourFrom` (BC1 keeps no colour under alpha below half).
inline PageQuality measure(const Image& source, const std::uint8_t* decoded, int colourFrom = 1) {
    double rgb = 0, alpha = 0, rgbSamples = 0;
    int worst = 0;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const Rgba8 s = source.pixel(x, y);
            const std::uint8_t* d = decoded + (static_cast<std::size_t>(y) * source.width + x) * 4;
            if (s.a >= colourFrom) {
                rgb += (s.r - d[0]) * (s.r - d[0]) + (s.g - d[1]) * (s.g - d[1]) +
                       (s.b - d[2]) * (s.b - d[2]);
                rgbSamples += 3;
            }
            alpha += (s.a - d[3]) * (s.a - d[3]);
            worst = std::max(worst, std::abs(s.a - d[3]));
        }
    }
    return {psnr(rgb, std::max(rgbSamples, 1.0)), psnr(alpha, source.width * source.height), worst};
}

}  // namespace vorlim::test
