#include <gtest/gtest.h>

#include <tuple>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "canvas/scaled_thumbnails.h"
#include "canvas_test_support.h"

namespace vorlim {
namespace {

using testing_support::paintedCanvas;
using testing_support::solidImage;
using testing_support::sprite;

// A pattern with varying colour and alpha, so that a wrongly placed or scaled copy shows.
std::shared_ptr<const Image> patternImage(int width, int height, int seed) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           Rgba8{static_cast<std::uint8_t>(x * 7 + seed * 40),
                                 static_cast<std::uint8_t>(y * 5 + seed * 13),
                                 static_cast<std::uint8_t>((x ^ y) * 3),
                                 static_cast<std::uint8_t>((x + y) % 4 == 0 ? 0 : 90 + x * 3)});
        }
    }
    return std::make_shared<const Image>(std::move(image));
}

::testing::AssertionResult samePixels(const Image& actual, const Image& expected) {
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                             << " vs " << expected.width << "x" << expected.height;
    }
    for (int y = 0; y < expected.height; ++y) {
        if (std::memcmp(actual.row(y), expected.row(y), expected.rowBytes()) == 0) continue;
        for (int x = 0; x < expected.width; ++x) {
            if (!(actual.pixel(x, y) == expected.pixel(x, y))) {
                return ::testing::AssertionFailure() << "first difference at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel that differs between two pictures of one size lies inside `region`.
::testing::AssertionResult changesInside(const Image& before, const Image& after,
                                         const PixelRect& region) {
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const bool inside =
                x >= region.left && x < region.right() && y >= region.top && y < region.bottom();
            if (!inside && !(before.pixel(x, y) == after.pixel(x, y))) {
                return ::testing::AssertionFailure()
                       << "change outside the region at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class RandomEdits {
  public:
    explicit RandomEdits(unsigned seed) : rng_(seed) {
        doc.canvasWidth = doc.canvasHeight = 256;
        for (int i = 0; i < 4; ++i) replaceThumbnail(i);
        doc.imageCache["empty.png"] = CachedImage{nullptr, 10, 10};
        for (int i = 0; i < 12; ++i) add();
    }

    void step() {
        switch (pick(18)) {
            case 0:
            case 1:
            case 2:
                move(element());
                break;
            case 3:
            case 4:
                resize(element());
                break;
            case 5:
                selectOne();
                break;
            case 6:
                toggleFlag();
                break;
            case 7:
                remove();
                break;
            case 8:
                add();
                break;
            case 9:
                doc.gridEnabled = doc.gridEnabled == 1 ? 0 : 1;
                break;
            case 10:
                doc.canvasWidth = doc.canvasHeight = pick(2) ? 256 : 320;
                break;
            case 11:
                replaceThumbnail(pick(4));
                break;
            case 12:
                doc.imageCache.erase(path(pick(4)));
                break;
            case 13:
                raiseToTop();
                break;
            case 14:
                for (SpriteElement& e : doc.elements) move(&e);
                break;
            case 15:
                oddGeometry();
                break;
            default:
                nudge(element());
                break;
        }
    }

    Document doc;

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float coordinate(int lo, int hi) {
        return static_cast<float>(std::uniform_int_distribution<int>(lo * 4, hi * 4)(rng_)) / 4;
    }
    static std::string path(int i) { return "img" + std::to_string(i) + ".png"; }

    SpriteElement* element() {
        if (doc.elements.empty()) return nullptr;
        return &doc.elements[static_cast<std::size_t>(pick(static_cast<int>(doc.elements.size())))];
    }
    void move(SpriteElement* e) {
        if (!e) return;
        e->x += coordinate(-30, 30);
        e->y += coordinate(-30, 30);
    }
    // A quarter pixel can move a rounded frame or handle while the rounded body stays put.
    void nudge(SpriteElement* e) {
        if (!e) return;
        const float step = pick(2) ? 0.25f : -0.25f;
        float* fields[] = {&e->x, &e->y, &e->width, &e->height};
        *fields[pick(4)] += step;
        e->selected = 1;
    }
    void resize(SpriteElement* e) {
        if (!e) return;
        e->width = coordinate(-4, 90);
        e->height = coordinate(-4, 90);
    }
    void selectOne() {
        for (SpriteElement& e : doc.elements) e.selected = 0;
        doc.selectedIndex = -1;
        if (doc.elements.empty() || pick(4) == 0) return;
        doc.selectedIndex = pick(static_cast<int>(doc.elements.size()));
        doc.elements[static_cast<std::size_t>(doc.selectedIndex)].selected = 1;
    }
    void toggleFlag() {
        if (SpriteElement* e = element()) e->selected = e->selected ? 0 : 1;
    }
    void remove() {
        if (doc.elements.empty()) return;
        doc.elements.erase(doc.elements.begin() + pick(static_cast<int>(doc.elements.size())));
        doc.selectedIndex = -1;
    }
    void add() {
        const int kind = pick(7);
        const std::string p = kind < 4 ? path(kind) : kind == 4 ? "empty.png" : "missing.png";
        SpriteElement e = sprite(coordinate(-40, 300), coordinate(-40, 300), coordinate(0, 80),
                                 coordinate(0, 80), p, pick(5) == 0);
        const auto at = doc.elements.begin() + pick(static_cast<int>(doc.elements.size()) + 1);
        doc.elements.insert(at, e);
    }
    void replaceThumbnail(int i) {
        const int w = 8 + pick(60);
        const int h = 8 + pick(60);
        doc.imageCache[path(i)] = CachedImage{patternImage(w, h, pick(5)), w * 3, h * 3};
    }
    void raiseToTop() {
        if (doc.elements.size() < 2) return;
        const auto it = doc.elements.begin() + pick(static_cast<int>(doc.elements.size()));
        SpriteElement e = *it;
        doc.elements.erase(it);
        doc.elements.push_back(e);
    }
    void oddGeometry() {
        SpriteElement* e = element();
        if (!e) return;
        if (pick(3) == 0) {
            // Scaled far beyond the canvas: drawn part by part, not cached whole.
            e->width = e->height = 3000;
            return;
        }
        const float values[] = {NAN, INFINITY, -INFINITY, 1e12f, 0.5f, -0.5f};
        (pick(2) ? e->x : e->width) = values[pick(6)];
    }

    std::mt19937 rng_;
};

class RendererProperty : public testing::TestWithParam<unsigned> {};

TEST_P(RendererProperty, EqualsFullPaintAfterEveryEdit) {
    RandomEdits edits(GetParam());
    CanvasRenderer renderer;
    renderer.render(edits.doc);
    ASSERT_TRUE(samePixels(renderer.picture(), paintedCanvas(edits.doc)));
    int partialRepaints = 0;
    for (int step = 0; step < 200; ++step) {
        const Image before = renderer.picture();
        const int editsThisStep = 1 + step % 3;
        for (int i = 0; i < editsThisStep; ++i) edits.step();
        const PixelRect changed = renderer.render(edits.doc);
        ASSERT_TRUE(samePixels(renderer.picture(), paintedCanvas(edits.doc))) << "step " << step;
        if (before.width == renderer.picture().width) {
            ASSERT_TRUE(changesInside(before, renderer.picture(), changed)) << "step " << step;
        }
        if (!(changed == boundsOf(renderer.picture()))) ++partialRepaints;
    }
    // Otherwise the comparison above would only have checked full repaints.
    EXPECT_GT(partialRepaints, 50);
}

// While a visible area is set, the part in it equals a full paint after every edit, wherever the
// area moves; once it is cleared, the next render completes the whole picture.
TEST_P(RendererProperty, EqualsFullPaintInsideTheVisibleAreaAndEverywhereOnceItIsCleared) {
    RandomEdits edits(GetParam());
    std::mt19937 rng(GetParam());
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    CanvasRenderer renderer;
    renderer.render(edits.doc);
    bool deferred = false;
    PixelRect area;
    for (int step = 0; step < 150; ++step) {
        if (step % 10 == 0) {
            area = {pick(200) - 20, pick(200) - 20, 20 + pick(120), 20 + pick(120)};
            renderer.setVisibleArea(area);
        }
        edits.step();
        renderer.render(edits.doc);
        deferred = deferred || renderer.hasDeferred();
        const Image expected = paintedCanvas(edits.doc);
        const Image& shown = renderer.picture();
        ASSERT_EQ(shown.width, expected.width);
        const PixelRect inside = area.intersected(boundsOf(expected));
        for (int y = inside.top; y < inside.bottom(); ++y) {
            for (int x = inside.left; x < inside.right(); ++x) {
                ASSERT_TRUE(shown.pixel(x, y) == expected.pixel(x, y))
                    << "step " << step << " at " << x << "," << y;
            }
        }
        if (step % 30 == 29) {
            renderer.setVisibleArea(std::nullopt);
            renderer.render(edits.doc);
            ASSERT_FALSE(renderer.hasDeferred());
            ASSERT_TRUE(samePixels(renderer.picture(), expected)) << "step " << step;
            renderer.setVisibleArea(area);
        }
    }
    EXPECT_TRUE(deferred);
}

// The visible part of every step, checked pixel by pixel.
TEST(CanvasRenderer, AVisibleAreaPaintsOnlyItAndKeepsTheRestForLater) {
    Document doc;
    doc.elements = {sprite(100, 100, 20, 20), sprite(600, 600, 20, 20)};
    CanvasRenderer renderer;
    renderer.render(doc);
    renderer.setVisibleArea(PixelRect{0, 0, 300, 300});
    doc.elements[0].x = 130;
    doc.elements[1].x = 630;
    EXPECT_EQ(renderer.render(doc), (PixelRect{100, 100, 50, 20}));
    EXPECT_TRUE(renderer.hasDeferred());
    const Image expected = paintedCanvas(doc);
    for (const auto& [x, y] : {std::pair{135, 105}, std::pair{105, 105}}) {
        EXPECT_EQ(renderer.picture().pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
    // Outside, the old picture stays until the area is cleared.
    EXPECT_FALSE(renderer.picture().pixel(645, 605) == expected.pixel(645, 605));
    renderer.setVisibleArea(std::nullopt);
    EXPECT_EQ(renderer.render(doc), (PixelRect{600, 600, 50, 20}));
    EXPECT_TRUE(samePixels(renderer.picture(), expected));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RendererProperty, testing::Range(1u, 9u));

TEST(CanvasRenderer, NothingChangedRepaintsNothing) {
    Document doc;
    doc.elements = {sprite(10, 10, 50, 50, "missing.png", true)};
    CanvasRenderer renderer;
    EXPECT_EQ(renderer.render(doc), (PixelRect{0, 0, 1024, 1024}));
    EXPECT_TRUE(renderer.render(doc).empty());
}

TEST(CanvasRenderer, MoveRepaintsOldAndNewPlaceOnly) {
    Document doc;
    doc.elements = {sprite(100, 100, 20, 20), sprite(900, 900, 20, 20)};
    CanvasRenderer renderer;
    renderer.render(doc);
    doc.elements[0].x = 130;
    EXPECT_EQ(renderer.render(doc), (PixelRect{100, 100, 50, 20}));
    // Far apart changes stay separate boxes; the reported bounds cover both.
    doc.elements[0].selected = 1;
    doc.elements[1].x = 901;
    EXPECT_EQ(renderer.render(doc), (PixelRect{126, 96, 795, 824}));
}

TEST(CanvasRenderer, TheMissingMarkTurnedOnOrOffRepaintsThePlaceholders) {
    Document doc;
    doc.elements = {sprite(10, 10, 30, 30, "missing.png"), sprite(200, 10, 30, 30, "here.png")};
    doc.imageCache["here.png"] = CachedImage{solidImage(30, 30, {20, 40, 230, 255}), 30, 30};
    CanvasRenderer renderer;
    renderer.render(doc);
    for (const int mark : {1, 0}) {
        doc.markMissing = static_cast<std::uint8_t>(mark);
        EXPECT_EQ(renderer.render(doc), (PixelRect{10, 10, 30, 30})) << mark;
        EXPECT_TRUE(samePixels(renderer.picture(), paintedCanvas(doc))) << mark;
    }
}

TEST(CanvasRenderer, QuarterPixelMovesTheFrameButNotTheBody) {
    Document doc;
    doc.elements = {sprite(10.5f, 10, 30, 30, "missing.png", true)};
    CanvasRenderer renderer;
    renderer.render(doc);
    // round(10.25) = round(10.5) = 10, but the frame moves from round(9.5) = 10 to 9.
    doc.elements[0].x = 10.25f;
    renderer.render(doc);
    EXPECT_TRUE(samePixels(renderer.picture(), paintedCanvas(doc)));
}

TEST(ScaledThumbnailCache, MatchesResamplerAndStaysWithinBudget) {
    const auto thumbnail = patternImage(64, 48, 1);
    ScaledThumbnailCache cache(100 * 1024);
    const Image* first = cache.scaled(thumbnail, 50, 40);
    ASSERT_NE(first, nullptr);
    const std::optional<Image> reference = resampleMitchell(*thumbnail, 50, 40);
    ASSERT_TRUE(reference);
    EXPECT_EQ(first->pixels, reference->pixels);
    EXPECT_EQ(cache.scaled(thumbnail, 50, 40), first);
    EXPECT_EQ(cache.scaled(thumbnail, 64, 48), thumbnail.get());
    for (int side = 20; side < 120; ++side) {
        ASSERT_NE(cache.scaled(thumbnail, side, side), nullptr);
        EXPECT_LE(cache.bytesHeld(), 100u * 1024);
    }
    // One entry larger than the budget is still handed out.
    const Image* big = cache.scaled(thumbnail, 300, 300);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->width, 300);
}

TEST(ScaledThumbnailCache, PrepareScalesWhatIsMissingAsScaledWould) {
    const auto a = patternImage(64, 48, 1);
    const auto b = patternImage(30, 90, 2);
    ScaledThumbnailCache cache;
    const Image* earlier = cache.scaled(a, 50, 40);
    cache.prepare({{a, 50, 40},
                   {a, 20, 20},
                   {b, 60, 70},
                   {b, 60, 70},
                   {b, 30, 90},
                   {a, 0, 5},
                   {a, 2000, 2000},
                   {nullptr, 5, 5}});
    EXPECT_EQ(cache.scaled(a, 50, 40), earlier) << "an entry it had is kept";
    for (const auto& [image, w, h] : {std::tuple{a, 20, 20}, std::tuple{b, 60, 70}}) {
        const std::size_t held = cache.bytesHeld();
        const Image* scaled = cache.scaled(image, w, h);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(cache.bytesHeld(), held) << "prepared, so not scaled again";
        EXPECT_EQ(scaled->pixels, resampleMitchell(*image, w, h)->pixels);
    }
    // Neither the natural size nor what draw leaves uncached took memory.
    EXPECT_EQ(cache.bytesHeld(), std::size_t{(50 * 40 + 20 * 20 + 60 * 70) * 4});
}

}  // namespace
}  // namespace vorlim
