#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "image/image.h"
#include "image/png/png_writer.h"

// The image sets of the parallel benchmarks, also written to disk by make_bench_files for the
// whole-process comparisons with other tools.
namespace vorlim::bench {

inline constexpr int kSheetSide = 4096;

// Noisy art: a gradient under strong per-pixel noise, opaque inside a transparent border, so
// that it neither compresses to nothing nor is a flat colour.
inline Image noisySprite(int width, int height, std::mt19937& random) {
    Image image = *Image::create(width, height);
    std::uniform_int_distribution<int> noise(0, 96);
    const int hue = noise(random) * 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>((x * 255 / width + noise(random)) & 0xFF),
                            static_cast<std::uint8_t>((y * 255 / height + noise(random)) & 0xFF),
                            static_cast<std::uint8_t>((hue + noise(random)) & 0xFF),
                            static_cast<std::uint8_t>(border ? 0 : 255)});
        }
    }
    return image;
}

struct SpriteFile {
    std::string path;
    int width = 0;
    int height = 0;
};

// `count` PNG files of `low`-`high` px a side in `dir`, in order; with `logUniform` many small
// ones and few large, as in a game's mixed art.
inline std::vector<SpriteFile> writeNoisySprites(const std::filesystem::path& dir, int count,
                                                 unsigned seed, int low = 32, int high = 160,
                                                 bool logUniform = false) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> uniform(low, high);
    std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
    const auto side = [&](std::mt19937& r) {
        return logUniform ? static_cast<int>(std::lround(std::exp(exponent(r)))) : uniform(r);
    };
    std::vector<SpriteFile> files;
    for (int i = 0; i < count; ++i) {
        SpriteFile& file = files.emplace_back();
        file.width = side(random);
        file.height = side(random);
        file.path = (dir / ("sprite" + std::to_string(i) + ".png")).string();
        if (!writePngFile(noisySprite(file.width, file.height, random), file.path)) std::abort();
    }
    return files;
}

// 1000 sprites from 100 files on a 4096 sheet in rows, every fourth scaled by 1.5; later rows
// wrap to the top and overlap the first ones.
inline Document sheetOf1000From100(const std::filesystem::path& dir) {
    const std::vector<SpriteFile> files = writeNoisySprites(dir, 100, 11);
    Document doc;
    doc.canvasWidth = doc.canvasHeight = kSheetSide;
    float x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < 1000; ++i) {
        const SpriteFile& file = files[static_cast<std::size_t>(i * 37 % 100)];
        const float scale = i % 4 == 0 ? 1.5f : 1.0f;
        SpriteElement e;
        e.tag = 1;
        e.sourcePath = file.path;
        e.name = "sprite" + std::to_string(i);
        e.width = static_cast<float>(file.width) * scale;
        e.height = static_cast<float>(file.height) * scale;
        e.lockAspect = 1;
        if (x + e.width > kSheetSide) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
            if (y + e.height > kSheetSide) y = static_cast<float>(i % 13) * 40;
        }
        e.x = x;
        e.y = y;
        x += e.width;
        rowHeight = std::max(rowHeight, e.height);
        doc.elements.push_back(e);
    }
    return doc;
}

}  // namespace vorlim::bench
