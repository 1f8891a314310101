#include "canvas/zoomed_pixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlim {
namespace {

constexpr std::uint32_t kUnset = 0xDEADBEEF;

// A canvas of 32-bit words, each pixel chosen by a function of its position.
struct Words {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    template <typename Pixel>
    Words(int w, int h, Pixel pixel) : width(w), height(h), pixels(std::size_t(w) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) pixels[std::size_t(y) * w + x] = pixel(x, y);
        }
    }
    PixelWords view() const { return {pixels.data(), width, height, width}; }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

std::uint32_t grey(int level) {
    const auto v = static_cast<std::uint32_t>(level);
    return 0xFF000000u | v << 16 | v << 8 | v;
}

Words shown(const Words& canvas, Zoom zoom, const PixelRect& rect) {
    Words out(rect.width, rect.height, [](int, int) { return kUnset; });
    showZoomed(canvas.view(), zoom, rect, {out.pixels.data(), out.width, out.height, out.width});
    return out;
}

std::uint32_t positionColour(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 |
           static_cast<std::uint32_t>((x * 7 + y) & 255);
}

TEST(ZoomedPixels, ActualSizeCopiesThePixels) {
    const Words canvas(40, 30, positionColour);
    const Words out = shown(canvas, {1, 1}, {5, 7, 20, 10});
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) EXPECT_EQ(out.at(x, y), canvas.at(x + 5, y + 7));
    }
}

// Each canvas pixel becomes a sharp square of zoom x zoom screen pixels, also when the painted
// rect starts inside a square.
TEST(ZoomedPixels, MagnifiedPixelsAreSharpSquares) {
    const Words canvas(16, 16, positionColour);
    for (int factor : {2, 3, 4, 8, 16}) {
        const PixelRect rect{factor + 1, 2 * factor - 1, 3 * factor, 2 * factor + 3};
        const Words out = shown(canvas, {factor, 1}, rect);
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                ASSERT_EQ(out.at(x, y),
                          canvas.at((rect.left + x) / factor, (rect.top + y) / factor))
                    << factor << " at " << x << "," << y;
            }
        }
    }
}

TEST(ZoomedPixels, ReducedPixelsAverageTheCoveredArea) {
    // Columns alternating 0 and 255: a half gives 128 (rounded), a quarter too.
    const Words stripes(16, 16, [](int x, int) { return grey(x % 2 == 0 ? 0 : 255); });
    EXPECT_EQ(shown(stripes, {1, 2}, {0, 0, 8, 8}).at(3, 5), grey(128));
    EXPECT_EQ(shown(stripes, {1, 4}, {0, 0, 4, 4}).at(1, 1), grey(128));

    // 2/3: a screen pixel covers one whole canvas pixel and half of the next.
    const Words ramp(6, 3, [](int x, int) { return grey(x * 30); });
    const Words out = shown(ramp, {2, 3}, {0, 0, 4, 2});
    EXPECT_EQ(out.at(0, 0), grey((0 * 2 + 30 * 1 + 1) / 3));   // 0 whole, 30 half
    EXPECT_EQ(out.at(1, 0), grey((30 * 1 + 60 * 2 + 1) / 3));  // 30 half, 60 whole
    EXPECT_EQ(out.at(2, 0), grey((90 * 2 + 120 * 1 + 1) / 3));
    EXPECT_EQ(out.at(3, 0), grey((120 * 1 + 150 * 2 + 1) / 3));
}

TEST(ZoomedPixels, ChannelsAreAveragedApartAndFullValuesSurvive) {
    const Words canvas(32, 32,
                       [](int x, int y) { return (x + y) % 2 == 0 ? 0xFF00FF00u : 0x80FF0000u; });
    const Words out = shown(canvas, {1, 16}, {0, 0, 2, 2});
    // Half of 0xFF and 0x80 alpha, half of 0xFF red, half of 0xFF green, no blue.
    EXPECT_EQ(out.at(1, 1), 0xC0808000u);
    const Words white(256, 256, [](int, int) { return 0xFFFFFFFFu; });
    EXPECT_EQ(shown(white, {1, 16}, {0, 0, 16, 16}).at(15, 15), 0xFFFFFFFFu);
}

// A 16-px grid shown at 1/16 is an even tint: every screen pixel holds one line of each.
TEST(ZoomedPixels, TheGridReducesToAnEvenTint) {
    const Words grid(256, 256,
                     [](int x, int y) { return grey(x % 16 == 0 || y % 16 == 0 ? 100 : 128); });
    const Words out = shown(grid, {1, 16}, {0, 0, 16, 16});
    for (std::uint32_t p : out.pixels) EXPECT_EQ(p, out.pixels.front());
    EXPECT_NE(out.pixels.front(), grey(128));
}

// 1030 px at 1/16 is 64.375 screen pixels: the last one shows only what the canvas has there.
TEST(ZoomedPixels, TheLastPartlyCoveredPixelAveragesOnlyTheCanvas) {
    const Words canvas(1030, 20, [](int x, int) { return grey(x >= 1024 ? 200 : 10); });
    const Words out = shown(canvas, {1, 16}, {60, 0, 8, 2});
    EXPECT_EQ(out.at(3, 0), grey(10));   // screen 63
    EXPECT_EQ(out.at(4, 0), grey(200));  // screen 64: canvas 1024..1029 only
    EXPECT_EQ(out.at(5, 0), kUnset);     // beyond the zoomed canvas: left alone
    EXPECT_EQ(out.at(4, 1), grey(200));  // 20 rows make two screen rows, the second partly
}

}  // namespace
}  // namespace vorlim
