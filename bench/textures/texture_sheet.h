#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "image/image.h"

// The benchmarks' page: a 4096 x 4096 sheet of mixed art in cells of 128 pixels: shaded balls
// with soft edges on transparency, gradients with noise, hard-edged stripes, flat tiles.
namespace vorlim::bench {

inline std::uint8_t byteOf(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

inline int noiseAt(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 31) - 16;
}

inline Rgba8 mixedArtPixel(int x, int y) {
    const int cell = (x / 128) * 7 + (y / 128) * 3;
    const int u = x % 128, v = y % 128;
    switch (cell % 4) {
        case 0: {
            const double d = std::hypot(u + 0.5 - 64, v + 0.5 - 64);
            const double alpha = std::clamp(56 - d + 0.5, 0.0, 1.0);
            if (alpha <= 0) return {0, 0, 0, 0};
            const double light = 1 - d / 56 * 0.7;
            return {byteOf(40 + cell % 200 * light), byteOf(200 * light), byteOf(90 + u),
                    byteOf(255 * alpha)};
        }
        case 1:
            return {byteOf(u * 2 + noiseAt(x, y)), byteOf(v * 2 + noiseAt(y, x) / 2),
                    byteOf(cell % 256), 255};
        case 2:
            if ((u / 6 + v / 9) % 3 == 0) return {250, 240, byteOf(cell % 128), 255};
            return {byteOf(20 + cell % 50), 30, byteOf(160 + noiseAt(x, y)),
                    byteOf(v < 100 ? 255 : 0)};
        default:
            return {byteOf(cell * 37 % 256), byteOf(cell * 91 % 256), byteOf(cell * 53 % 256), 255};
    }
}

inline Image mixedArtSheet(int side = 4096) {
    Image image = *Image::create(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) image.setPixel(x, y, mixedArtPixel(x, y));
    }
    return image;
}

struct Psnr {
    double rgb = 0;    // over the pixels with alpha above 0
    double alpha = 0;  // over every pixel
};

inline Psnr psnrOf(const Image& source, const std::uint8_t* decoded) {
    double rgb = 0, alpha = 0, samples = 0;
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* s = source.row(y);
        const std::uint8_t* d = decoded + static_cast<std::size_t>(y) * source.rowBytes();
        for (int x = 0; x < source.width * 4; x += 4) {
            if (s[x + 3] > 0) {
                for (int c = 0; c < 3; ++c) rgb += (s[x + c] - d[x + c]) * (s[x + c] - d[x + c]);
                samples += 3;
            }
            alpha += (s[x + 3] - d[x + 3]) * (s[x + 3] - d[x + 3]);
        }
    }
    const auto db = [](double error, double n) {
        return error == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * n / error);
    };
    return {db(rgb, samples), db(alpha, static_cast<double>(source.width) * source.height)};
}

}  // namespace vorlim::bench
