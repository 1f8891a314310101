#include "export/sheet_compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "export/atlas_build.h"
#include "pack/identical.h"
#include "pack/pack_sheets.h"
#include "pack/trim.h"
#include "support/thread_limit.h"

namespace vorlim {
namespace {

Rgba8 asDrawn(Rgba8 p) {
    return p.a == 0 ? Rgba8{} : p;
}

// A small image with transparent margins of random width and, now and then, a copy of an
// earlier image, so that trim and aliases have work to do.
std::vector<Image> randomImages(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> side(1, 18);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> margin(0, 4);
    std::vector<Image> images;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && byte(random) < 40) {
            images.push_back(images[static_cast<std::size_t>(byte(random)) % images.size()]);
            continue;
        }
        Image image = *Image::create(side(random), side(random));
        const int left = margin(random), top = margin(random);
        const int right = margin(random), bottom = margin(random);
        for (int y = top; y < image.height - bottom; ++y) {
            for (int x = left; x < image.width - right; ++x) {
                const auto c = [&] { return static_cast<std::uint8_t>(byte(random)); };
                // Some pixels fully transparent with a colour, which the sheet holds as 0.
                image.setPixel(x, y, {c(), c(), c(), byte(random) < 30 ? std::uint8_t{0} : c()});
            }
        }
        images.push_back(std::move(image));
    }
    return images;
}

struct Composed {
    AtlasData data;
    std::vector<Image> sheets;
};

// What `vorlim-pack pack` does between decoding and writing.
Composed packAndCompose(const std::vector<Image>& images, bool trim, bool alias,
                        RotationDirection rotation, int extrude, int padding) {
    std::vector<PixelRect> regions;
    std::vector<ImageRegion> forAliases;
    for (const Image& image : images) {
        regions.push_back(trim ? opaqueBounds(image) : boundsOf(image));
        forAliases.push_back({&image, regions.back()});
    }
    std::vector<std::optional<std::size_t>> aliasOf(images.size());
    if (alias) aliasOf = findIdenticalRegions(forAliases);
    std::vector<PackSize> sizes;
    std::vector<std::size_t> packed;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (aliasOf[i]) continue;
        packed.push_back(i);
        sizes.push_back(
            {static_cast<float>(regions[i].width), static_cast<float>(regions[i].height)});
    }
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.allowRotation = true;
    options.extrude = extrude;
    options.padding = padding;
    options.border = 1;
    SheetLimits limits;
    limits.maxSide = 96;
    limits.multipack = true;
    const PackedSheets result = packSheets(sizes, options, limits);

    std::vector<std::optional<SheetPlacement>> places(images.size());
    for (std::size_t k = 0; k < packed.size(); ++k) places[packed[k]] = result.sprites[k];
    std::vector<PackedSprite> sprites;
    std::vector<const Image*> sources;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const SheetPlacement& at = aliasOf[i] ? *places[*aliasOf[i]] : *places[i];
        sprites.push_back({"s" + std::to_string(i), images[i].width, images[i].height, regions[i],
                           at.sheet, static_cast<long long>(at.placement.x),
                           static_cast<long long>(at.placement.y), at.placement.rotated,
                           aliasOf[i]});
        sources.push_back(&images[i]);
    }
    std::vector<AtlasSheet> sheets;
    for (const SheetSize& s : result.sheets) sheets.push_back({"sheet.png", s.width, s.height});
    Composed out{atlasDataFor(sprites, sheets, rotation, false), {}};
    for (std::size_t k = 0; k < out.data.sheets.size(); ++k) {
        out.sheets.push_back(*composeSheet(out.data, k, sources, extrude));
    }
    return out;
}

// The source pixel shown at (dx, dy) of a frame's rectangle as it lies in the sheet.
Rgba8 sourcePixel(const AtlasFrame& f, const Image& source, RotationDirection rotation, int dx,
                  int dy) {
    const int ownWidth = static_cast<int>(f.rotated ? f.height : f.width);
    const int ownHeight = static_cast<int>(f.rotated ? f.width : f.height);
    int sx = dx, sy = dy;
    if (f.rotated && rotation == RotationDirection::Clockwise) {
        // Turned clockwise: the source's left column is the top row, read right to left.
        sx = dy;
        sy = ownHeight - 1 - dx;
    } else if (f.rotated) {
        sx = ownWidth - 1 - dy;
        sy = dx;
    }
    return source.pixel(static_cast<int>(f.offsetX) + sx, static_cast<int>(f.offsetY) + sy);
}

struct ComposeCase {
    std::string name;
    bool trim, alias;
    RotationDirection rotation;
    int extrude, padding;
};

void PrintTo(const ComposeCase& c, std::ostream* os) {
    *os << c.name;
}

class ComposedSheets : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposedSheets, HoldEachSourceWhereTheAtlasSays) {
    const ComposeCase& c = GetParam();
    std::mt19937 random(99);
    for (int round = 0; round < 25; ++round) {
        const std::vector<Image> images = randomImages(random, 30);
        const Composed composed =
            packAndCompose(images, c.trim, c.alias, c.rotation, c.extrude, c.padding);
        std::vector<Image> covered;  // which sheet pixels some occupied rectangle claims
        for (const Image& sheet : composed.sheets)
            covered.push_back(*Image::create(sheet.width, sheet.height));

        for (std::size_t i = 0; i < images.size(); ++i) {
            const AtlasFrame& f = composed.data.frames[i];
            const Image& sheet = composed.sheets[f.sheet];
            const int x0 = static_cast<int>(f.x), y0 = static_cast<int>(f.y);
            const int w = static_cast<int>(f.width), h = static_cast<int>(f.height);
            EXPECT_EQ(
                f.trimmed,
                c.trim && !(PixelRect{static_cast<int>(f.offsetX), static_cast<int>(f.offsetY),
                                      static_cast<int>(f.rotated ? h : w),
                                      static_cast<int>(f.rotated ? w : h)} == boundsOf(images[i])));
            if (f.aliasOf) {
                // Shares the region of an earlier frame whose pixels are the same as its own.
                const AtlasFrame& original = composed.data.frames[*f.aliasOf];
                EXPECT_EQ(f.x, original.x);
                EXPECT_EQ(f.y, original.y);
                EXPECT_EQ(f.rotated, original.rotated);
                for (int dy = 0; dy < h; ++dy) {
                    for (int dx = 0; dx < w; ++dx) {
                        ASSERT_EQ(asDrawn(sourcePixel(f, images[i], c.rotation, dx, dy)),
                                  sheet.pixel(x0 + dx, y0 + dy))
                            << "alias " << i << " at " << dx << "," << dy;
                    }
                }
                continue;
            }
            const int e = c.extrude;
            for (int dy = -e; dy < h + e; ++dy) {
                for (int dx = -e; dx < w + e; ++dx) {
                    // Inside the region: the source; in the extrusion: the nearest edge pixel.
                    const int cx = std::clamp(dx, 0, w - 1), cy = std::clamp(dy, 0, h - 1);
                    ASSERT_EQ(asDrawn(sourcePixel(f, images[i], c.rotation, cx, cy)),
                              sheet.pixel(x0 + dx, y0 + dy))
                        << "round " << round << " frame " << i << " at " << dx << "," << dy;
                    covered[f.sheet].setPixel(x0 + dx, y0 + dy, {0, 0, 0, 1});
                }
            }
        }
        // Padding, border and the rest of the sheet stay transparent.
        for (std::size_t k = 0; k < composed.sheets.size(); ++k) {
            for (int y = 0; y < composed.sheets[k].height; ++y) {
                for (int x = 0; x < composed.sheets[k].width; ++x) {
                    if (covered[k].pixel(x, y).a != 0) continue;
                    ASSERT_EQ(composed.sheets[k].pixel(x, y), Rgba8{}) << x << "," << y;
                }
            }
        }
    }
}

constexpr auto CW = RotationDirection::Clockwise;
constexpr auto CCW = RotationDirection::CounterClockwise;

INSTANTIATE_TEST_SUITE_P(
    Combinations, ComposedSheets,
    testing::Values(ComposeCase{"Plain", false, false, CW, 0, 0},
                    ComposeCase{"TrimmedClockwise", true, false, CW, 0, 1},
                    ComposeCase{"TrimmedCounterClockwise", true, false, CCW, 0, 1},
                    ComposeCase{"Extruded", false, false, CW, 2, 1},
                    ComposeCase{"ExtrudedTrimmedAliased", true, true, CCW, 1, 0},
                    ComposeCase{"AliasedClockwise", false, true, CW, 0, 2}),
    [](const testing::TestParamInfo<ComposeCase>& p) { return p.param.name; });

TEST(ComposeSheet, ClockwiseTurnPutsTheTopLeftPixelTopRight) {
    Image source = *Image::create(3, 2);  // 3 wide, 2 high
    source.setPixel(0, 0, {1, 0, 0, 255});
    source.setPixel(2, 1, {2, 0, 0, 255});
    AtlasData data;
    data.sheets.push_back({"s.png", 2, 3});
    AtlasFrame f;
    f.width = 2;  // as it lies: 2 wide, 3 high
    f.height = 3;
    f.rotated = true;
    f.sourceWidth = 3;
    f.sourceHeight = 2;
    data.frames.push_back(f);
    const Image cw = *composeSheet(data, 0, {&source}, 0);
    EXPECT_EQ(cw.pixel(1, 0), (Rgba8{1, 0, 0, 255}));
    EXPECT_EQ(cw.pixel(0, 2), (Rgba8{2, 0, 0, 255}));
    data.rotation = RotationDirection::CounterClockwise;
    const Image ccw = *composeSheet(data, 0, {&source}, 0);
    EXPECT_EQ(ccw.pixel(0, 2), (Rgba8{1, 0, 0, 255}));
    EXPECT_EQ(ccw.pixel(1, 0), (Rgba8{2, 0, 0, 255}));
}

// Frames that overlap, turned and cut from their sources, on a sheet of many row bands.
TEST(ComposeSheet, OneThreadAndManyGiveTheSamePixels) {
    std::mt19937 random(3);
    const std::vector<Image> images = randomImages(random, 300);
    std::uniform_int_distribution<int> where(-10, 190);
    AtlasData data;
    data.sheets.push_back({"s.png", 200, 200});
    std::vector<const Image*> sources;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Image& source = images[i];
        AtlasFrame f;
        f.rotated = i % 3 == 1;
        f.trimmed = i % 5 == 2 && source.width > 2 && source.height > 2;
        f.offsetX = f.trimmed ? 1 : 0;
        f.offsetY = f.trimmed ? 1 : 0;
        const long long w = source.width - 2 * f.offsetX, h = source.height - 2 * f.offsetY;
        f.width = f.rotated ? h : w;
        f.height = f.rotated ? w : h;
        f.x = where(random);
        f.y = where(random);
        data.frames.push_back(f);
        sources.push_back(&source);
    }
    for (const int extrude : {0, 2}) {
        std::optional<Image> one, many;
        {
            const test::ThreadLimit threads(1);
            one = composeSheet(data, 0, sources, extrude);
        }
        {
            const test::ThreadLimit threads(4);
            many = composeSheet(data, 0, sources, extrude);
        }
        ASSERT_TRUE(one && many);
        EXPECT_TRUE(one->pixels == many->pixels) << "extrude " << extrude;
    }
}

// The sheet's memory is not filled before the bands draw: every pixel that no frame covers is
// still transparent black, on a small sheet and on one large enough to be mapped apart, with
// memory that a picture of the same size just freed full of other bytes.
TEST(ComposeSheet, LeavesEveryPixelNoFrameCoversTransparentBlack) {
    Image sprite = *Image::create(40, 30);
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            sprite.setPixel(x, y,
                            {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
        }
    }
    for (const int side : {100, 2100}) {
        AtlasData data;
        data.sheets.push_back({"s.png", side, side});
        std::vector<const Image*> sources;
        for (const int at : {0, 35, side - 40}) {
            AtlasFrame f;
            f.x = at;
            f.y = side - 30 - at / 2;
            f.width = sprite.width;
            f.height = sprite.height;
            data.frames.push_back(f);
            sources.push_back(&sprite);
        }
        const auto covered = [&](int x, int y) {
            for (const AtlasFrame& f : data.frames) {
                if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) return true;
            }
            return false;
        };
        for (const int threads : {1, 2, 4}) {
            {
                Image used = *Image::create(side, side);
                std::fill(used.pixels.begin(), used.pixels.end(), std::uint8_t{0xAB});
            }
            const test::ThreadLimit limit(threads);
            const std::optional<Image> sheet = composeSheet(data, 0, sources, 0);
            ASSERT_TRUE(sheet);
            std::size_t wrong = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    if (!covered(x, y) && sheet->pixel(x, y) != Rgba8{}) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0u) << side << " pixels a side, " << threads << " threads";
            EXPECT_EQ(sheet->pixel(side - 1, side - 30 - (side - 40) / 2), sprite.pixel(39, 0));
        }
    }
}

TEST(PremultiplyAlpha, RoundsEachChannelTimesAlpha) {
    Image image = *Image::create(4, 1);
    image.setPixel(0, 0, {255, 128, 1, 255});
    image.setPixel(1, 0, {255, 128, 1, 128});
    image.setPixel(2, 0, {200, 100, 3, 0});
    image.setPixel(3, 0, {255, 255, 255, 1});
    premultiplyAlpha(image);
    EXPECT_EQ(image.pixel(0, 0), (Rgba8{255, 128, 1, 255}));
    // 255 * 128 / 255 = 128; 128 * 128 / 255 = 64.25 -> 64; 1 * 128 / 255 = 0.5 -> 1.
    EXPECT_EQ(image.pixel(1, 0), (Rgba8{128, 64, 1, 128}));
    EXPECT_EQ(image.pixel(2, 0), (Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(image.pixel(3, 0), (Rgba8{1, 1, 1, 1}));
}

}  // namespace
}  // namespace vorlim
