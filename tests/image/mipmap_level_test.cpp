#include "image/mipmap_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlim {
namespace {

// An image of `width` x `height` from its pixels, rows top to bottom.
Image imageOf(int width, int height, const std::vector<Rgba8>& pixels) {
    Image image = *Image::create(width, height);
    for (int i = 0; i < width * height; ++i) image.setPixel(i % width, i / width, pixels[i]);
    return image;
}

std::vector<Rgba8> pixelsOf(const Image& image) {
    std::vector<Rgba8> pixels;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) pixels.push_back(image.pixel(x, y));
    }
    return pixels;
}

constexpr Rgba8 kRed{200, 0, 0, 255}, kGreen{0, 200, 0, 255}, kClear{0, 0, 255, 0};

TEST(MipmapLevel, EachPixelAveragesThePixelsAboveIt) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<Rgba8> pixels;
        bool premultiplied;
        int nextWidth, nextHeight;
        std::vector<Rgba8> next;
    };
    const Case cases[] = {
        {"OpaqueAverage", 2, 2, {kRed, kGreen, kRed, kGreen}, false, 1, 1, {{100, 100, 0, 255}}},
        // The transparent pixels' blue takes no part: the edge keeps the red.
        {"AlphaWeighted", 2, 2, {kRed, kClear, kClear, kClear}, false, 1, 1, {{200, 0, 0, 64}}},
        {"SoftAlpha", 2, 1, {{255, 0, 0, 255}, {0, 0, 255, 85}}, false, 1, 1, {{191, 0, 64, 170}}},
        {"AllClearKeepsTheirColour", 2, 2, {kClear, kClear, kClear, kClear}, false, 1, 1, {kClear}},
        // Premultiplied pixels carry their alpha already: plain averages.
        {"Premultiplied", 2, 1, {{100, 0, 0, 100}, {0, 0, 0, 0}}, true, 1, 1, {{50, 0, 0, 50}}},
        // An odd side's last pixel covers three.
        {"OddSideTakesThreeAtTheEnd",
         5,
         1,
         {kRed, kRed, kGreen, kGreen, kGreen},
         false,
         2,
         1,
         {kRed, kGreen}},
        {"OddSideOfThree", 3, 1, {kRed, kGreen, kGreen}, false, 1, 1, {{67, 133, 0, 255}}},
        {"OneColumnHalvesOnlyItsRows",
         1,
         4,
         {kRed, kRed, kGreen, kGreen},
         false,
         1,
         2,
         {kRed, kGreen}},
        {"OnePixelStays", 1, 1, {kGreen}, false, 1, 1, {kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Image> next =
            nextMipmapLevel(imageOf(c.width, c.height, c.pixels), c.premultiplied);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->width, c.nextWidth);
        EXPECT_EQ(next->height, c.nextHeight);
        EXPECT_EQ(pixelsOf(*next), c.next);
    }
}

TEST(MipmapLevel, AChainReachesOnePixel) {
    const struct {
        int width, height, levels;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {4096, 4096, 13}, {37, 21, 6}, {1, 300, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(mipmapLevelCount(c.width, c.height), c.levels) << c.width << "x" << c.height;
    }
}

// A cell on the 8-pixel grid reads none of its neighbours' pixels down to level 3.
TEST(MipmapLevel, CellsOnTheGridStayApartDownToLevelThree) {
    std::vector<Rgba8> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) pixels.push_back(x < 8 ? kRed : x < 16 ? kGreen : kClear);
    }
    Image level = imageOf(24, 16, pixels);
    for (int i = 1; i <= 3; ++i) level = *nextMipmapLevel(level, false);
    EXPECT_EQ(pixelsOf(level), (std::vector<Rgba8>{kRed, kGreen, kClear, kRed, kGreen, kClear}));
}

}  // namespace
}  // namespace vorlim
