#include <gtest/gtest.h>

#include "image/image_ops.h"

namespace vorlim {
namespace {

struct BlendCase {
    Rgba8 source;
    Rgba8 destination;
    Rgba8 expected;
};

Rgba8 blendOne(Rgba8 source, Rgba8 destination, BlendRule rule) {
    Image s = *Image::create(1, 1);
    Image d = *Image::create(1, 1);
    s.setPixel(0, 0, source);
    d.setPixel(0, 0, destination);
    blendImage(d, s, 0, 0, rule, boundsOf(d));
    return d.pixel(0, 0);
}

TEST(BlendTest, CanvasRuleMixesColourAndKeepsTheSurfaceAlpha) {
    const BlendCase cases[] = {
        {{200, 100, 50, 0}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {{200, 100, 50, 255}, {10, 20, 30, 255}, {200, 100, 50, 255}},
        {{200, 100, 50, 128}, {10, 20, 30, 255}, {105, 60, 40, 255}},
        {{255, 255, 255, 1}, {0, 0, 0, 255}, {1, 1, 1, 255}},
        {{0, 0, 0, 254}, {255, 255, 255, 255}, {1, 1, 1, 255}},
        {{255, 255, 255, 1}, {254, 254, 254, 255}, {254, 254, 254, 255}},
        {{200, 100, 50, 128}, {10, 20, 30, 7}, {105, 60, 40, 7}},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(blendOne(c.source, c.destination, BlendRule::Canvas), c.expected)
            << int{c.source.r} << "," << int{c.source.a} << " over " << int{c.destination.r};
    }
}

TEST(BlendTest, SourceOverRuleFollowsStraightAlphaCompositing) {
    const BlendCase cases[] = {
        {{200, 100, 50, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{10, 20, 30, 77}, {99, 99, 99, 0}, {10, 20, 30, 77}},
        {{10, 20, 30, 255}, {99, 99, 99, 128}, {10, 20, 30, 255}},
        {{200, 100, 50, 128}, {10, 20, 30, 128}, {136, 73, 43, 191}},
        {{255, 0, 0, 100}, {0, 0, 255, 255}, {100, 0, 155, 255}},
        {{255, 255, 255, 1}, {0, 0, 0, 1}, {127, 127, 127, 1}},
        {{9, 8, 7, 200}, {250, 240, 230, 30}, {16, 15, 13, 206}},
    };
    for (const BlendCase& c : cases) {
        EXPECT_EQ(blendOne(c.source, c.destination, BlendRule::SourceOver), c.expected)
            << int{c.source.r} << "," << int{c.source.a} << " over " << int{c.destination.r} << ","
            << int{c.destination.a};
    }
}

TEST(BlendTest, OnlyTheOverlapIsTouched) {
    Image sprite = *Image::create(4, 4);
    fillImage(sprite, {255, 0, 0, 255});
    Image target = *Image::create(6, 6);
    blendImage(target, sprite, -2, 3, BlendRule::SourceOver, boundsOf(target));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.pixel(x, y).a, (x < 2 && y >= 3) ? 255 : 0) << x << "," << y;
}

}  // namespace
}  // namespace vorlim
