#include "pack/identical.h"

#include <gtest/gtest.h>

namespace vorlim {
namespace {

Image filled(int width, int height, Rgba8 colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

TEST(IdenticalRegions, PointAtTheFirstWithTheSamePixels) {
    const Image red = filled(4, 3, {255, 0, 0, 255});
    const Image redAgain = filled(4, 3, {255, 0, 0, 255});
    Image redWithDot = filled(4, 3, {255, 0, 0, 255});
    redWithDot.setPixel(3, 2, {255, 0, 1, 255});
    const Image redWide = filled(6, 2, {255, 0, 0, 255});
    // The same 4 x 3 red inside a larger transparent picture: identical once trimmed.
    Image framed = *Image::create(8, 8);
    for (int y = 2; y < 5; ++y) {
        for (int x = 3; x < 7; ++x) framed.setPixel(x, y, {255, 0, 0, 255});
    }
    const std::vector<ImageRegion> regions{{&red, {0, 0, 4, 3}},      {&redWithDot, {0, 0, 4, 3}},
                                           {&redAgain, {0, 0, 4, 3}}, {&redWide, {0, 0, 6, 2}},
                                           {&framed, {3, 2, 4, 3}},   {&redWithDot, {0, 0, 4, 3}},
                                           {&framed, {0, 0, 8, 8}}};
    const std::vector<std::optional<std::size_t>> expected{
        std::nullopt, std::nullopt, 0, std::nullopt, 0, 1, std::nullopt};
    EXPECT_EQ(findIdenticalRegions(regions), expected);
}

TEST(IdenticalRegions, TransparentPixelsMatchWhateverTheirColour) {
    const Image a = filled(3, 3, {1, 2, 3, 0});
    const Image b = filled(3, 3, {200, 100, 0, 0});
    const Image c = filled(3, 3, {200, 100, 0, 1});
    const auto aliases =
        findIdenticalRegions({{&a, {0, 0, 3, 3}}, {&b, {0, 0, 3, 3}}, {&c, {0, 0, 3, 3}}});
    EXPECT_EQ(aliases[1], std::optional<std::size_t>(0));
    EXPECT_EQ(aliases[2], std::nullopt);
}

}  // namespace
}  // namespace vorlim
