#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "canvas_test_support.h"

namespace vorlim {
namespace {

using testing_support::paintedCanvas;
using testing_support::solidImage;
using testing_support::sprite;

constexpr Rgba8 kRed{220, 30, 40, 255};
constexpr Rgba8 kBlue{20, 40, 230, 255};

class CanvasPaint : public testing::Test {
  protected:
    CanvasPaint() { doc.gridEnabled = 0; }

    void addThumbnail(const std::string& path, int w, int h, Rgba8 colour) {
        doc.imageCache[path] = CachedImage{solidImage(w, h, colour), w, h};
    }
    Rgba8 at(int x, int y) const { return picture.pixel(x, y); }
    void paint() { picture = paintedCanvas(doc); }

    Document doc;
    Image picture;
};

std::vector<int> gridColumns(const Image& picture, int row) {
    std::vector<int> columns;
    for (int x = 0; x < picture.width; ++x) {
        if (picture.pixel(x, row) == kGridColour) columns.push_back(x);
    }
    return columns;
}

TEST_F(CanvasPaint, GridLinesEvery16UpToAndIncludingTheEdge) {
    doc.gridEnabled = 1;
    for (int side : {1024, 1025}) {
        doc.canvasWidth = doc.canvasHeight = side;
        paint();
        ASSERT_EQ(picture.width, side);
        std::vector<int> expected;
        for (int x = 0; x < side; x += 16) expected.push_back(x);
        // 65 lines are drawn at 1024; the one at x = 1024 only shows when the canvas reaches it.
        EXPECT_EQ(expected.size(), side == 1024 ? 64u : 65u);
        EXPECT_EQ(gridColumns(picture, 5), expected) << side;
        for (int y = 0; y < side; ++y) {
            const bool onLine = y % 16 == 0;
            EXPECT_EQ(at(7, y), onLine ? kGridColour : kCanvasBackground) << "row " << y;
        }
    }
}

TEST_F(CanvasPaint, GridOffIsBackgroundOnly) {
    doc.canvasWidth = doc.canvasHeight = 512;
    paint();
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) ASSERT_EQ(at(x, y), kCanvasBackground);
    }
}

TEST_F(CanvasPaint, PositionsRoundOnceTiesToEven) {
    addThumbnail("t.png", 4, 4, kRed);
    doc.elements = {sprite(10.5f, 20, 4, 4, "t.png"), sprite(11.5f, 40, 4, 4, "t.png"),
                    sprite(30, 60.5f, 3.5f, 2.5f, "missing.png")};
    paint();
    // 10.5 -> 10, 11.5 -> 12.
    EXPECT_EQ(at(9, 21), kCanvasBackground);
    EXPECT_EQ(at(10, 21), kRed);
    EXPECT_EQ(at(13, 21), kRed);
    EXPECT_EQ(at(14, 21), kCanvasBackground);
    EXPECT_EQ(at(11, 41), kCanvasBackground);
    EXPECT_EQ(at(12, 41), kRed);
    EXPECT_EQ(at(15, 41), kRed);
    EXPECT_EQ(at(16, 41), kCanvasBackground);
    // Placeholder (30, 60, 4, 2): only the border rows exist.
    EXPECT_EQ(at(30, 60), kPlaceholderBorder);
    EXPECT_EQ(at(33, 61), kPlaceholderBorder);
    EXPECT_EQ(at(34, 60), kCanvasBackground);
    EXPECT_EQ(at(30, 62), kCanvasBackground);
}

TEST_F(CanvasPaint, TheMissingMarkIsACrossOverTheGreyBoxOnlyWhenAskedFor) {
    doc.elements = {sprite(100, 100, 20, 10, "missing.png")};
    struct Case {
        std::uint8_t mark;
        Rgba8 corner;  // the diagonal's first pixel, inside the outline's corner
        Rgba8 onDiagonal;
        Rgba8 offDiagonal;
    };
    for (const Case& c : {Case{0, kPlaceholderBorder, kPlaceholderBody, kPlaceholderBody},
                          Case{1, kMissingMarkColour, kMissingMarkColour, kPlaceholderBody}}) {
        doc.markMissing = c.mark;
        paint();
        EXPECT_EQ(at(100, 100), c.corner) << int(c.mark);
        EXPECT_EQ(at(119, 109), c.corner) << int(c.mark);
        EXPECT_EQ(at(119, 100), c.corner) << int(c.mark);
        // (10, 5) of 20 x 10 lies on the falling diagonal; (10, 2) on neither.
        EXPECT_EQ(at(110, 105), c.onDiagonal) << int(c.mark);
        EXPECT_EQ(at(110, 102), c.offDiagonal) << int(c.mark);
        EXPECT_EQ(at(99, 100), kCanvasBackground) << int(c.mark);
    }
    // A sprite whose image is there carries no mark.
    doc.markMissing = 1;
    addThumbnail("here.png", 20, 10, kBlue);
    doc.elements[0].sourcePath = "here.png";
    paint();
    EXPECT_EQ(at(110, 105), kBlue);
}

TEST_F(CanvasPaint, PlaceholderFrameAndHandles) {
    doc.elements = {sprite(100, 100, 20, 20, "missing.png", true)};
    paint();
    EXPECT_EQ(at(110, 110), kPlaceholderBody);
    EXPECT_EQ(at(100, 110), kPlaceholderBorder);
    EXPECT_EQ(at(119, 110), kPlaceholderBorder);
    EXPECT_EQ(at(110, 119), kPlaceholderBorder);
    // Frame one pixel outside on every side.
    EXPECT_EQ(at(99, 110), kSelectionColour);
    EXPECT_EQ(at(120, 110), kSelectionColour);
    EXPECT_EQ(at(110, 99), kSelectionColour);
    EXPECT_EQ(at(110, 120), kSelectionColour);
    EXPECT_EQ(at(98, 110), kCanvasBackground);
    EXPECT_EQ(at(121, 110), kCanvasBackground);
    // Handles are 8 x 8 squares centred on the corners: columns and rows 96..103 and 116..123.
    for (int hx : {96, 116}) {
        for (int hy : {96, 116}) {
            for (int dy = 0; dy < 8; ++dy) {
                for (int dx = 0; dx < 8; ++dx) {
                    ASSERT_EQ(at(hx + dx, hy + dy), kSelectionColour) << hx << "," << hy;
                }
            }
        }
    }
    EXPECT_EQ(at(95, 96), kCanvasBackground);
    EXPECT_EQ(at(96, 95), kCanvasBackground);
    EXPECT_EQ(at(124, 123), kCanvasBackground);
    EXPECT_EQ(at(123, 124), kCanvasBackground);
    EXPECT_EQ(at(104, 103), kPlaceholderBody);
}

TEST_F(CanvasPaint, FrameValuesRoundedFromTheFloats) {
    // Each value is rounded from the floats once: round(x - 1) = round(9.5) = 10, not
    // round(x) - 1 = 9.
    doc.elements = {sprite(10.5f, 10.5f, 9, 9, "missing.png", true)};
    paint();
    EXPECT_EQ(at(9, 14), kCanvasBackground);
    // The body starts at column 10 too and paints first; the frame is drawn over it.
    EXPECT_EQ(at(10, 14), kSelectionColour);
    // Top-left handle at round(6.5) = 6.
    EXPECT_EQ(at(6, 6), kSelectionColour);
    EXPECT_EQ(at(5, 6), kCanvasBackground);
    // Top-right handle at round(10.5 + 9 - 4) = round(15.5) = 16.
    EXPECT_EQ(at(16, 6), kSelectionColour);
    EXPECT_EQ(at(23, 6), kSelectionColour);
    EXPECT_EQ(at(24, 6), kCanvasBackground);
}

TEST_F(CanvasPaint, ClippedAtEdgesAndNegativePositions) {
    doc.canvasWidth = doc.canvasHeight = 512;
    doc.elements = {sprite(-10, -10, 20, 20), sprite(505, 505, 20, 20, "missing.png", true),
                    sprite(-100, 600, 50, 50, "missing.png", true)};
    paint();
    EXPECT_EQ(at(0, 0), kPlaceholderBody);
    EXPECT_EQ(at(9, 5), kPlaceholderBorder);
    EXPECT_EQ(at(10, 5), kCanvasBackground);
    EXPECT_EQ(at(511, 511), kPlaceholderBody);
    EXPECT_EQ(at(505, 510), kPlaceholderBorder);
    EXPECT_EQ(at(504, 510), kSelectionColour);
    EXPECT_EQ(at(501, 501), kSelectionColour);  // top-left handle
}

TEST_F(CanvasPaint, LaterSpriteCoversEarlierFrame) {
    addThumbnail("b.png", 30, 40, kBlue);
    doc.elements = {sprite(100, 100, 20, 20, "missing.png", true),
                    sprite(110, 90, 30, 40, "b.png")};
    paint();
    EXPECT_EQ(at(99, 110), kSelectionColour);
    EXPECT_EQ(at(115, 99), kBlue);   // frame top under the later sprite
    EXPECT_EQ(at(116, 96), kBlue);   // top-right handle under it
    EXPECT_EQ(at(123, 120), kBlue);  // bottom-right handle under it
    EXPECT_EQ(at(109, 120), kSelectionColour);
    EXPECT_EQ(at(96, 96), kSelectionColour);
}

TEST_F(CanvasPaint, EntryWithoutThumbnailDrawsNoBodyButIsFramed) {
    doc.imageCache["empty.png"] = CachedImage{nullptr, 10, 10};
    doc.elements = {sprite(50, 50, 40, 40, "empty.png", true)};
    paint();
    EXPECT_EQ(at(70, 70), kCanvasBackground);
    EXPECT_EQ(at(50, 70), kCanvasBackground);
    EXPECT_EQ(at(49, 70), kSelectionColour);
}

TEST_F(CanvasPaint, ZeroSizeSelectedSpriteStillFramed) {
    addThumbnail("t.png", 4, 4, kRed);
    doc.elements = {sprite(50, 50, 0, 0, "t.png", true)};
    paint();
    EXPECT_EQ(at(49, 49), kSelectionColour);
    EXPECT_EQ(at(50, 50), kSelectionColour);
    EXPECT_EQ(at(46, 46), kSelectionColour);
    EXPECT_EQ(at(53, 53), kSelectionColour);
    EXPECT_EQ(at(54, 54), kCanvasBackground);
    EXPECT_EQ(at(45, 50), kCanvasBackground);
}

TEST_F(CanvasPaint, ThumbnailBlendedWithTheCanvasRule) {
    addThumbnail("half.png", 2, 2, Rgba8{255, 0, 10, 128});
    addThumbnail("clear.png", 2, 2, Rgba8{255, 255, 255, 0});
    doc.elements = {sprite(10, 10, 2, 2, "half.png"), sprite(20, 20, 2, 2, "clear.png")};
    paint();
    // (S * a + D * (255 - a)) / 255 over the grey background, alpha stays opaque.
    EXPECT_EQ(at(10, 10), (Rgba8{191, 63, 68, 255}));
    EXPECT_EQ(at(20, 20), kCanvasBackground);
}

TEST_F(CanvasPaint, ThumbnailScaledToTheRoundedSize) {
    addThumbnail("t.png", 128, 64, kRed);
    doc.elements = {sprite(10, 10, 32.5f, 16.6f, "t.png")};
    paint();
    // Covered exactly by 32 x 17 pixels: round(32.5) = 32, round(16.6) = 17.
    for (int y = 9; y <= 27; ++y) {
        for (int x = 9; x <= 42; ++x) {
            const bool inside = x >= 10 && x < 42 && y >= 10 && y < 27;
            EXPECT_EQ(at(x, y) != kCanvasBackground, inside) << x << "," << y;
        }
    }
}

TEST_F(CanvasPaint, UndrawableGeometryIsSkipped) {
    const float huge = 3e9f;
    doc.elements = {sprite(NAN, 10, 20, 20, "missing.png", true),
                    sprite(10, 10, INFINITY, 20, "missing.png", true),
                    sprite(-huge, -huge, 2 * huge, 2 * huge, "missing.png", true)};
    paint();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(at(x, y), kCanvasBackground);
    }
}

TEST_F(CanvasPaint, ClipLeavesOtherPixelsAlone) {
    doc.elements = {sprite(0, 0, 100, 100)};
    Image full = paintedCanvas(doc);
    Image clipped = *Image::create(doc.canvasWidth, doc.canvasHeight);
    const PixelRect clip{40, 30, 20, 10};
    paintCanvas(doc, clipped, clip);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 40 && x < 60 && y >= 30 && y < 40;
            ASSERT_EQ(clipped.pixel(x, y), inside ? full.pixel(x, y) : Rgba8{}) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace vorlim
