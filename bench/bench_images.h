#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>

#include "document/document.h"
#include "image/image.h"
#include "image/image_ops.h"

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

// The sheets whose size --png-optimize is measured on, 4096 x 4096 like the peers' inputs.

// Pixel art: sprites of 16 x 16 art pixels drawn 4 x 4, each from 8 of 240 colours, with
// transparent gaps; a palette holds it.
inline Image paletteArtSheet(int side) {
    std::mt19937 random(7);
    Image sheet = *Image::create(side, side);
    for (int top = 0; top + 64 <= side; top += 68) {
        for (int left = 0; left + 64 <= side; left += 68) {
            Rgba8 colours[8];
            for (Rgba8& c : colours) {
                const auto index = static_cast<unsigned>(random() % 240);
                c = {static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(index * 11),
                     static_cast<std::uint8_t>(index * 5 + 40), 255};
            }
            for (int y = 0; y < 64; y += 4) {
                for (int x = 0; x < 64; x += 4) {
                    const auto pick = static_cast<std::size_t>(random() % 10);
                    if (pick >= 8) continue;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sheet.setPixel(left + x + dx, top + y + dy, colours[pick]);
                }
            }
        }
    }
    return sheet;
}

// Icons: flat discs and rings of a few colours with smooth (alpha) edges and a shadow, as UI
// icons are drawn; more than 256 colours with their alpha levels.
inline Image iconSheet(int side) {
    std::mt19937 random(11);
    Image sheet = *Image::create(side, side);
    constexpr int kIcon = 64;
    for (int top = 0; top + kIcon <= side; top += kIcon + 4) {
        for (int left = 0; left + kIcon <= side; left += kIcon + 4) {
            const Rgba8 fill{static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()), 255};
            const double inner = 8.0 + static_cast<double>(random() % 16);
            for (int y = 0; y < kIcon; ++y) {
                for (int x = 0; x < kIcon; ++x) {
                    const double dx = x - 31.5, dy = y - 31.5;
                    const double r = std::sqrt(dx * dx + dy * dy);
                    const double outside = std::clamp(r - 28.0, 0.0, 1.0);
                    const double hole = std::clamp(inner - r, 0.0, 1.0);
                    const double cover = (1 - outside) * (1 - hole);
                    const double shade = 0.75 + 0.25 * (1 - y / 63.0);
                    const auto a = static_cast<std::uint8_t>(std::lround(cover * 255));
                    if (a == 0) continue;
                    sheet.setPixel(left + x, top + y,
                                   {static_cast<std::uint8_t>(fill.r * shade),
                                    static_cast<std::uint8_t>(fill.g * shade),
                                    static_cast<std::uint8_t>(fill.b * shade), a});
                }
            }
        }
    }
    return sheet;
}

// Photo-like and opaque: coarse noise scaled up smoothly, with fine grain on top.
inline Image photoSheet(int side) {
    Image coarse = noisyImage(side / 64, side / 64, 3);
    for (std::size_t i = 3; i < coarse.pixels.size(); i += 4) coarse.pixels[i] = 255;
    Image sheet = *resampleMitchell(coarse, side, side);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < sheet.pixels.size(); ++i) {
        if (i % 4 == 3) {
            sheet.pixels[i] = 255;
            continue;
        }
        const int grain = static_cast<int>(random() % 7) - 3;
        sheet.pixels[i] = static_cast<std::uint8_t>(std::clamp(sheet.pixels[i] + grain, 0, 255));
    }
    return sheet;
}

// The sheets of 150 sprites of 48-160 px in rows on a 2048 sheet, each of one kind of art,
// where --png-optimize's cost beside the plain file shows.
enum class ArtKind { PixelArt, Smooth, Mixed };

inline Image artSprite(ArtKind kind, int width, int height, std::mt19937& random) {
    if (kind == ArtKind::Mixed) kind = static_cast<ArtKind>(random() % 2);
    if (kind == ArtKind::Smooth) {
        Image coarse = noisyImage(8, 8, static_cast<unsigned>(random()));
        for (std::size_t i = 3; i < coarse.pixels.size(); i += 4) coarse.pixels[i] = 255;
        return *resampleMitchell(coarse, width, height);
    }
    Rgba8 colours[8];
    for (Rgba8& c : colours) {
        const auto index = static_cast<unsigned>(random() % 240);
        c = {static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(index * 11),
             static_cast<std::uint8_t>(index * 5 + 40), 255};
    }
    Image sprite = *Image::create(width, height);
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            const auto pick = static_cast<std::size_t>(random() % 10);
            if (pick >= 8) continue;
            for (int dy = 0; dy < 4 && y + dy < height; ++dy)
                for (int dx = 0; dx < 4 && x + dx < width; ++dx)
                    sprite.setPixel(x + dx, y + dy, colours[pick]);
        }
    }
    return sprite;
}

inline Image sheetOf150(ArtKind kind, int side = 2048) {
    std::mt19937 random(17 + static_cast<unsigned>(kind));
    std::uniform_int_distribution<int> extent(48, 160);
    Image sheet = *Image::create(side, side);
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < 150; ++i) {
        const int w = extent(random), h = extent(random);
        if (x + w > side) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + h > side) break;
        blendImage(sheet, artSprite(kind, w, h, random), x, y, BlendRule::SourceOver,
                   boundsOf(sheet));
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    return sheet;
}

}  // namespace vorlim::bench
