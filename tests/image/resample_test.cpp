#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "image/image_ops.h"

namespace vorlim {
namespace {

Image noiseImage(int width, int height, unsigned seed, bool opaque) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Image image = *Image::create(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(opaque && i % 4 == 3 ? 255 : byte(random));
    }
    return image;
}

// Mitchell-Netravali with B = C = 1/3, written out from its definition.
double kernel(double t) {
    const double B = 1.0 / 3.0, C = 1.0 / 3.0, x = std::abs(t);
    if (x < 1)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) /
               6;
    if (x < 2) {
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                (8 * B + 24 * C)) /
               6;
    }
    return 0;
}

// The normalised weight of every source position for target position `i` of one axis.
std::vector<double> axisWeights(int sourceLength, int targetLength, int i) {
    const double ratio = static_cast<double>(sourceLength) / targetLength;
    const double widen = std::max(ratio, 1.0);
    const double centre = (i + 0.5) * ratio - 0.5;
    std::vector<double> w(static_cast<std::size_t>(sourceLength));
    double sum = 0;
    for (int j = 0; j < sourceLength; ++j) sum += w[j] = kernel((j - centre) / widen);
    for (double& v : w) v /= sum;
    return w;
}

// Direct two-dimensional evaluation in double precision, no separation, no tables; colour
// weighted by alpha.
Image referenceResample(const Image& source, int width, int height) {
    Image out = *Image::create(width, height);
    const auto toByte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    for (int y = 0; y < height; ++y) {
        const std::vector<double> wy = axisWeights(source.height, height, y);
        for (int x = 0; x < width; ++x) {
            const std::vector<double> wx = axisWeights(source.width, width, x);
            double sums[4] = {};
            for (int j = 0; j < source.height; ++j) {
                for (int i = 0; i < source.width; ++i) {
                    const std::uint8_t* p = source.row(j) + i * 4;
                    const double w = wy[j] * wx[i];
                    for (int c = 0; c < 3; ++c) sums[c] += w * p[c] * p[3] / 255.0;
                    sums[3] += w * p[3];
                }
            }
            std::uint8_t* o = out.row(y) + x * 4;
            for (int c = 0; c < 3; ++c) o[c] = toByte(sums[3] > 0 ? sums[c] * 255 / sums[3] : 0);
            o[3] = toByte(sums[3]);
        }
    }
    return out;
}

int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
    return worst;
}

struct ScaleCase {
    int sourceWidth, sourceHeight, width, height;
};

TEST(ResampleTest, MatchesTheDirectFilterFormulaWithinOne) {
    const ScaleCase cases[] = {
        {8, 6, 29, 23},  {37, 31, 9, 7}, {20, 20, 20, 41}, {20, 20, 7, 20},
        {13, 40, 31, 5}, {1, 9, 6, 4},   {9, 1, 3, 5},     {1, 1, 4, 3},
        {40, 30, 1, 1},  {120, 9, 4, 9}, {40, 40, 39, 41}, {5, 5, 256, 3},
    };
    unsigned seed = 1;
    for (const ScaleCase& c : cases) {
        for (bool opaque : {true, false}) {
            const Image source = noiseImage(c.sourceWidth, c.sourceHeight, seed++, opaque);
            const std::optional<Image> scaled = resampleMitchell(source, c.width, c.height);
            ASSERT_TRUE(scaled);
            ASSERT_EQ(scaled->width, c.width);
            ASSERT_EQ(scaled->height, c.height);
            EXPECT_LE(maxDifference(*scaled, referenceResample(source, c.width, c.height)), 1)
                << c.sourceWidth << "x" << c.sourceHeight << " -> " << c.width << "x" << c.height;
        }
    }
}

std::optional<Image> readRawRgba(const std::string& name, int width, int height) {
    std::ifstream in(std::string(VORLIM_TEST_DATA_DIR) + "/resample/" + name, std::ios::binary);
    PixelBytes bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() != static_cast<std::size_t>(width) * height * 4) return std::nullopt;
    Image image = *Image::create(width, height);
    image.pixels = std::move(bytes);
    return image;
}

TEST(ResampleTest, MatchesImageMagickMitchellOnOpaqueImagesWithinOne) {
    const ScaleCase cases[] = {{16, 12, 37, 29}, {16, 12, 5, 4},  {16, 12, 16, 31}, {16, 12, 7, 12},
                               {16, 12, 23, 7},  {48, 40, 11, 9}, {48, 40, 13, 64}};
    for (const ScaleCase& c : cases) {
        const std::string from =
            std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight);
        const std::string to = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::optional<Image> source =
            readRawRgba("source_" + from + ".rgba", c.sourceWidth, c.sourceHeight);
        const std::optional<Image> expected =
            readRawRgba("mitchell_" + from + "_to_" + to + ".rgba", c.width, c.height);
        ASSERT_TRUE(source && expected) << from << " -> " << to;
        const std::optional<Image> scaled = resampleMitchell(*source, c.width, c.height);
        ASSERT_TRUE(scaled);
        EXPECT_LE(maxDifference(*scaled, *expected), 1) << from << " -> " << to;
    }
}

TEST(ResampleTest, SoftEdgesKeepTheirColourWhateverTheScale) {
    // Coloured art on transparent black, with a half-transparent rim.
    Image art = *Image::create(12, 10);
    for (int y = 2; y < 8; ++y) {
        for (int x = 3; x < 9; ++x) {
            const bool rim = y == 2 || y == 7 || x == 3 || x == 8;
            std::uint8_t* p = art.row(y) + x * 4;
            p[0] = 250, p[1] = 200, p[2] = 40, p[3] = rim ? 128 : 255;
        }
    }
    for (const ScaleCase& c :
         {ScaleCase{12, 10, 24, 20}, ScaleCase{12, 10, 5, 4}, ScaleCase{12, 10, 37, 9}}) {
        const std::optional<Image> scaled = resampleMitchell(art, c.width, c.height);
        ASSERT_TRUE(scaled);
        int seen = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint8_t* p = scaled->row(y) + x * 4;
                if (p[3] == 0) continue;
                ++seen;
                // Ringing may overshoot the colour a little, never pull it toward black.
                EXPECT_GE(p[0], 248) << x << "," << y << " alpha " << int(p[3]);
                EXPECT_NEAR(p[1], 200, 8) << x << "," << y << " alpha " << int(p[3]);
                EXPECT_NEAR(p[2], 40, 8) << x << "," << y << " alpha " << int(p[3]);
            }
        }
        EXPECT_GT(seen, 0) << c.width << "x" << c.height;
    }
}

TEST(ResampleTest, OpaqueImagesKeepTheBytesOfFilteringTheStraightColour) {
    // The straight-colour filter is the one every opaque picture was scaled with before colour
    // was weighted by alpha; these digests are of its output.
    struct Case {
        ScaleCase scale;
        std::uint64_t digest;
    };
    const Case cases[] = {{{37, 31, 90, 71}, 15261125319748439436u},
                          {{64, 48, 17, 13}, 78084811844683322u},
                          {{9, 40, 9, 41}, 8690586023572261607u}};
    unsigned seed = 100;
    for (const Case& c : cases) {
        const ScaleCase& s = c.scale;
        const std::optional<Image> scaled = resampleMitchell(
            noiseImage(s.sourceWidth, s.sourceHeight, seed++, true), s.width, s.height);
        ASSERT_TRUE(scaled);
        std::uint64_t digest = 1469598103934665603u;  // FNV-1a
        for (std::uint8_t byte : scaled->pixels) digest = (digest ^ byte) * 1099511628211u;
        EXPECT_EQ(digest, c.digest)
            << s.sourceWidth << "x" << s.sourceHeight << " -> " << s.width << "x" << s.height;
    }
}

TEST(ResampleTest, SameSizeCopiesEveryByte) {
    Image source = noiseImage(17, 11, 99, false);
    source.setPixel(3, 4, {200, 100, 50, 0});  // colour under full transparency is kept too
    const std::optional<Image> copy = resampleMitchell(source, 17, 11);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixels, source.pixels);
}

TEST(ResampleTest, CachedWeightsStayRightAfterManyOtherSizes) {
    const Image source = noiseImage(30, 20, 5, false);
    const std::optional<Image> first = resampleMitchell(source, 47, 13);
    for (int size = 2; size < 40; ++size) ASSERT_TRUE(resampleMitchell(source, size, size + 1));
    const std::optional<Image> again = resampleMitchell(source, 47, 13);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->pixels, again->pixels);
    EXPECT_LE(maxDifference(*again, referenceResample(source, 47, 13)), 1);
}

TEST(ResampleTest, RefusesEmptyAndOversizedTargets) {
    const Image source = noiseImage(4, 4, 3, true);
    EXPECT_FALSE(resampleMitchell(source, 0, 5));
    EXPECT_FALSE(resampleMitchell(source, 5, -1));
    EXPECT_FALSE(resampleMitchell(source, kMaxImageSide + 1, 1));
    EXPECT_FALSE(resampleMitchell(Image{}, 3, 3));
}

TEST(DrawImageScaledTest, DrawsTheResampledImageAndNothingForEmptySizes) {
    const Image sprite = noiseImage(12, 9, 11, false);
    const Image scaled = *resampleMitchell(sprite, 30, 21);
    Image direct = *Image::create(40, 30);
    Image viaScale = *Image::create(40, 30);
    blendImage(direct, scaled, 5, 4, BlendRule::SourceOver, boundsOf(direct));
    drawImageScaled(viaScale, sprite, 5, 4, 30, 21, BlendRule::SourceOver, boundsOf(viaScale));
    EXPECT_EQ(viaScale.pixels, direct.pixels);

    const Image before = viaScale;
    drawImageScaled(viaScale, sprite, 1, 1, 0, 10, BlendRule::SourceOver, boundsOf(viaScale));
    drawImageScaled(viaScale, sprite, 1, 1, 10, -3, BlendRule::Canvas, boundsOf(viaScale));
    EXPECT_EQ(viaScale.pixels, before.pixels);
}

TEST(DrawImageScaledTest, AScaleFarLargerThanAnyImageDrawsItsVisiblePart) {
    // 1 x 1 -> 100000 x 100000 is one colour everywhere; only the visible corner is computed.
    Image sprite = *Image::create(1, 1);
    sprite.setPixel(0, 0, {40, 80, 120, 255});
    Image target = *Image::create(16, 16);
    drawImageScaled(target, sprite, -50000, -50000, 100000, 100000, BlendRule::SourceOver,
                    boundsOf(target));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(target.pixel(x, y), (Rgba8{40, 80, 120, 255}));
}

}  // namespace
}  // namespace vorlim
