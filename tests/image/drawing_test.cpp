#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "image/image_ops.h"

namespace vorlim {
namespace {

constexpr Rgba8 kBackground{10, 20, 30, 255};
constexpr Rgba8 kInk{250, 100, 0, 255};

Image canvasOf(int width, int height) {
    Image image = *Image::create(width, height);
    fillImage(image, kBackground);
    return image;
}

// The pixels that differ from the background, as a mask of 0/1 in row order.
std::vector<int> inkMask(const Image& image) {
    std::vector<int> mask;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) mask.push_back(image.pixel(x, y) == kInk ? 1 : 0);
    return mask;
}

TEST(PixelRectTest, NormalisesNegativeSizes) {
    EXPECT_EQ(normalizedRect(10, 20, 5, 6), (PixelRect{10, 20, 5, 6}));
    EXPECT_EQ(normalizedRect(10, 20, -5, 6), (PixelRect{5, 20, 5, 6}));
    EXPECT_EQ(normalizedRect(10, 20, 5, -6), (PixelRect{10, 14, 5, 6}));
    EXPECT_EQ(normalizedRect(10, 20, -5, -6), (PixelRect{5, 14, 5, 6}));
    EXPECT_EQ(normalizedRect(0, 0, -2147483647 - 1, 0).width, 2147483647);
}

TEST(PixelRectTest, IntersectsAndUnites) {
    const PixelRect a{0, 0, 10, 10};
    EXPECT_EQ(a.intersected({5, -3, 10, 6}), (PixelRect{5, 0, 5, 3}));
    EXPECT_TRUE(a.intersected({10, 0, 5, 5}).empty());
    EXPECT_TRUE(a.intersected({}).empty());
    EXPECT_EQ(a.united({20, 5, 2, 2}), (PixelRect{0, 0, 22, 10}));
    EXPECT_EQ(a.united({}), a);
    EXPECT_EQ(PixelRect{}.united(a), a);
}

struct RectCase {
    int left, top, width, height;
};

class RectangleRuleTest : public ::testing::TestWithParam<RectCase> {};

// The rectangle rule: columns left .. left + w - 1, rows top .. top + h - 1, after normalising.
bool inside(const RectCase& c, int x, int y) {
    const PixelRect r = normalizedRect(c.left, c.top, c.width, c.height);
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

TEST_P(RectangleRuleTest, FilledRectangleCoversExactlyItsPixels) {
    const RectCase c = GetParam();
    Image image = canvasOf(12, 10);
    fillRect(image, c.left, c.top, c.width, c.height, kInk, boundsOf(image));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.pixel(x, y) == kInk, inside(c, x, y)) << x << "," << y;
}

TEST_P(RectangleRuleTest, OutlineIsTheOnePixelBoundary) {
    const RectCase c = GetParam();
    Image image = canvasOf(12, 10);
    outlineRect(image, c.left, c.top, c.width, c.height, kInk, boundsOf(image));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool boundary = inside(c, x, y) && !(inside(c, x - 1, y) && inside(c, x + 1, y) &&
                                                       inside(c, x, y - 1) && inside(c, x, y + 1));
            ASSERT_EQ(image.pixel(x, y) == kInk, boundary) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RectangleRuleTest,
                         ::testing::Values(RectCase{2, 3, 5, 4}, RectCase{7, 7, -5, -4},
                                           RectCase{7, 3, -5, 4}, RectCase{2, 7, 5, -4},
                                           RectCase{4, 4, 1, 1}, RectCase{4, 4, 2, 2},
                                           RectCase{1, 2, 8, 1}, RectCase{1, 2, 1, 6},
                                           RectCase{3, 3, 0, 5}, RectCase{3, 3, 5, 0},
                                           RectCase{-3, -2, 6, 5}, RectCase{9, 8, 10, 10},
                                           RectCase{-5, -5, 30, 30}, RectCase{20, 2, 3, 3},
                                           RectCase{-2147483647 - 1, 0, -5, 3}));

TEST(OutlineTest, SelectionFrameSurroundsTheSprite) {
    // A sprite at (3, 2) of 4 x 3: the frame outline (x - 1, y - 1, w + 2, h + 2).
    Image image = canvasOf(12, 10);
    outlineRect(image, 2, 1, 6, 5, kInk, boundsOf(image));
    EXPECT_EQ(image.pixel(2, 3), kInk);  // column x - 1
    EXPECT_EQ(image.pixel(7, 3), kInk);  // column x + width
    EXPECT_EQ(image.pixel(4, 1), kInk);  // row y - 1
    EXPECT_EQ(image.pixel(4, 5), kInk);  // row y + height
    EXPECT_EQ(image.pixel(3, 2), kBackground);
    EXPECT_EQ(image.pixel(6, 4), kBackground);
}

struct LinePixelsCase {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
};

TEST(LineTest, SetsBothEndsAndTheBresenhamPixels) {
    const LinePixelsCase cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {4, 3, 1, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {2, 2, 2, 2, {{2, 2}}},
        {0, 5, 3, 2, {{0, 5}, {1, 4}, {2, 3}, {3, 2}}},
        {1, 0, 3, 5, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}}},
    };
    for (const LinePixelsCase& c : cases) {
        Image image = canvasOf(8, 8);
        drawLine(image, c.x0, c.y0, c.x1, c.y1, kInk, boundsOf(image));
        Image expected = canvasOf(8, 8);
        for (auto [x, y] : c.pixels) expected.setPixel(x, y, kInk);
        EXPECT_EQ(inkMask(image), inkMask(expected))
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

// The textbook integer Bresenham walk, plotting only what lies inside the image.
void referenceLine(Image& image, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int x = x0, y = y0, err = 2 * minor - major;
    for (int i = 0; i <= major; ++i) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.setPixel(x, y, kInk);
        if (err > 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            err -= 2 * major;
        }
        err += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
}

TEST(LineTest, LinesFromFarOutsideMatchTheFullWalk) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-2000, 2000);
    for (int n = 0; n < 400; ++n) {
        const int x0 = coordinate(random), y0 = coordinate(random) / 40;
        const int x1 = coordinate(random), y1 = coordinate(random);
        Image image = canvasOf(40, 30);
        Image expected = canvasOf(40, 30);
        // Half the lines pass near the picture, half are steep or shallow from anywhere.
        const int shift = n % 2 == 0 ? 0 : 15;
        drawLine(image, x0 / 50 + shift, y0, x1, y1 / 50 + shift, kInk, boundsOf(image));
        referenceLine(expected, x0 / 50 + shift, y0, x1, y1 / 50 + shift);
        ASSERT_EQ(inkMask(image), inkMask(expected))
            << x0 / 50 + shift << "," << y0 << " -> " << x1 << "," << y1 / 50 + shift;
    }
}

TEST(LineTest, HugeCoordinatesDoNotOverflowOrHang) {
    Image image = canvasOf(16, 16);
    drawLine(image, -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, kInk,
             boundsOf(image));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image.pixel(i, i), kInk) << i;
    drawLine(image, 2147483647, 3, -2147483647 - 1, 3, kInk, boundsOf(image));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(image.pixel(x, 3), kInk);
}

// Paints one scene of every drawing call within `clip`.
void paintScene(Image& image, const PixelRect& clip) {
    Image sprite = *Image::create(9, 7);
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x)
            sprite.setPixel(x, y,
                            {static_cast<std::uint8_t>(x * 28), static_cast<std::uint8_t>(y * 36),
                             90, static_cast<std::uint8_t>((x * 7 + y * 31) % 256)});
    fillRect(image, -4, 3, 20, 9, {200, 200, 200, 255}, clip);
    outlineRect(image, 30, 25, -22, -19, {150, 150, 150, 255}, clip);
    drawLine(image, -7, 40, 45, -3, {255, 100, 0, 255}, clip);
    drawLine(image, 16, -5, 16, 40, {100, 100, 100, 255}, clip);
    blendImage(image, sprite, 27, -2, BlendRule::Canvas, clip);
    drawImageScaled(image, sprite, -6, 12, 23, 17, BlendRule::Canvas, clip);
    drawImageScaled(image, sprite, 14, 8, 6, 40, BlendRule::SourceOver, clip);
}

TEST(ClippingTest, ClippedPaintEqualsUnclippedPaintInsideTheClip) {
    const int width = 32, height = 28;
    Image whole = canvasOf(width, height);
    paintScene(whole, boundsOf(whole));
    const PixelRect clips[] = {{0, 0, width, height}, {5, 4, 11, 9},     {-10, -10, 15, 20},
                               {20, 15, 50, 50},      {3, 0, 1, height}, {0, 13, width, 1},
                               {40, 40, 5, 5},        {-8, 2, 4, 4},     {6, 6, 0, 10}};
    for (const PixelRect& clip : clips) {
        Image part = canvasOf(width, height);
        paintScene(part, clip);
        const PixelRect visible = clip.intersected(boundsOf(part));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool in = !visible.intersected({x, y, 1, 1}).empty();
                ASSERT_EQ(part.pixel(x, y), in ? whole.pixel(x, y) : kBackground)
                    << "clip " << clip.left << "," << clip.top << " " << clip.width << "x"
                    << clip.height << " at " << x << "," << y;
            }
        }
    }
}

TEST(FillTest, FillImageSetsEveryChannel) {
    Image image = canvasOf(5, 3);
    fillImage(image, {0, 0, 0, 0});
    for (std::uint8_t byte : image.pixels) ASSERT_EQ(byte, 0);
}

}  // namespace
}  // namespace vorlim
