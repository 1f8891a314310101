#include "canvas/slice_marks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_mouse.h"
#include "canvas/canvas_render.h"
#include "canvas_test_support.h"
#include "document/undo.h"

namespace vorlim {
namespace {

using testing_support::paintedCanvas;
using testing_support::sprite;

// A 100 x 50 sprite at (100, 100) showing a 50 x 25 picture at twice its size, so that a border
// pixel is two canvas pixels.
Document docWithSprite(std::optional<AtlasPivot> pivot, std::optional<AtlasInsets> borders) {
    Document doc;
    SpriteElement e = sprite(100, 100, 100, 50, "button.png", true);
    e.pivot = pivot;
    e.borders = borders;
    doc.elements.push_back(e);
    doc.selectedIndex = 0;
    doc.imageCache["button.png"] = CachedImage{nullptr, 50, 25};
    return doc;
}

struct HitCase {
    std::string name;
    std::optional<AtlasPivot> pivot;
    std::optional<AtlasInsets> borders;
    double x, y;
    SliceHandle expected;
};

class SliceHandleAt : public ::testing::TestWithParam<HitCase> {};

TEST_P(SliceHandleAt, FindsWhatLiesUnderThePointer) {
    const HitCase& c = GetParam();
    const Document doc = docWithSprite(c.pivot, c.borders);
    // Guides at x 110 and 190, y 104 and 140; the reach is 4.
    EXPECT_EQ(sliceHandleAt(doc, doc.elements[0], c.x, c.y, 4), c.expected);
}

const AtlasInsets kBorders{5, 2, 5, 5};

INSTANTIATE_TEST_SUITE_P(
    Cases, SliceHandleAt,
    ::testing::Values(
        HitCase{"PivotMarkItself", AtlasPivot{0.5, 1}, {}, 150, 150, SliceHandle::Pivot},
        HitCase{"PivotWithinReach", AtlasPivot{0.5, 1}, {}, 154, 146, SliceHandle::Pivot},
        HitCase{"PivotJustOutOfReach", AtlasPivot{0.5, 1}, {}, 155, 150, SliceHandle::None},
        HitCase{"PivotOutsideTheSprite", AtlasPivot{1.5, 0.5}, {}, 250, 125, SliceHandle::Pivot},
        HitCase{"NoPivotNoBorders", {}, {}, 150, 125, SliceHandle::None},
        HitCase{"LeftGuide", {}, kBorders, 111, 120, SliceHandle::Left},
        HitCase{"RightGuide", {}, kBorders, 187, 120, SliceHandle::Right},
        HitCase{"TopGuide", {}, kBorders, 150, 104, SliceHandle::Top},
        HitCase{"BottomGuide", {}, kBorders, 150, 143, SliceHandle::Bottom},
        HitCase{"BetweenTheGuides", {}, kBorders, 150, 120, SliceHandle::None},
        HitCase{"GuideLineBeyondTheSprite", {}, kBorders, 110, 160, SliceHandle::None},
        HitCase{"NearestOfTwoGuides", {}, kBorders, 112, 105, SliceHandle::Top},
        HitCase{"PivotBeforeAGuide", AtlasPivot{0.1, 0.5}, kBorders, 110, 125, SliceHandle::Pivot},
        HitCase{"GuidesOnOneLinePartByOrder",
                {},
                AtlasInsets{25, 0, 25, 0},
                150,
                125,
                SliceHandle::Left}),
    [](const auto& row) { return row.param.name; });

struct DragCase {
    std::string name;
    std::optional<AtlasPivot> pivot;
    std::optional<AtlasInsets> borders;
    SliceHandle handle;
    double x, y;
    std::optional<AtlasPivot> expectedPivot;
    std::optional<AtlasInsets> expectedBorders;
};

class DragSliceHandle : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragSliceHandle, MovesItToThePointer) {
    const DragCase& c = GetParam();
    Document doc = docWithSprite(c.pivot, c.borders);
    dragSliceHandle(doc, doc.elements[0], c.handle, c.x, c.y);
    EXPECT_EQ(doc.elements[0].pivot, c.expectedPivot);
    EXPECT_EQ(doc.elements[0].borders, c.expectedBorders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragSliceHandle,
    ::testing::Values(
        DragCase{"PivotToTheFeet",
                 AtlasPivot{0.5, 0.5},
                 {},
                 SliceHandle::Pivot,
                 150,
                 150,
                 AtlasPivot{0.5, 1},
                 {}},
        DragCase{"PivotToAThousandth",
                 AtlasPivot{0.5, 0.5},
                 {},
                 SliceHandle::Pivot,
                 133,
                 117,
                 AtlasPivot{0.33, 0.34},
                 {}},
        DragCase{"PivotPastTheEdge",
                 AtlasPivot{0.5, 0.5},
                 {},
                 SliceHandle::Pivot,
                 50,
                 175,
                 AtlasPivot{-0.5, 1.5},
                 {}},
        DragCase{"LeftToTheNearestPicturePixel",
                 {},
                 kBorders,
                 SliceHandle::Left,
                 121,
                 0,
                 {},
                 AtlasInsets{11, 2, 5, 5}},
        DragCase{"LeftNeverBelowZero",
                 {},
                 kBorders,
                 SliceHandle::Left,
                 40,
                 0,
                 {},
                 AtlasInsets{0, 2, 5, 5}},
        DragCase{"LeftStopsAtTheRightGuide",
                 {},
                 kBorders,
                 SliceHandle::Left,
                 199,
                 0,
                 {},
                 AtlasInsets{45, 2, 5, 5}},
        DragCase{"RightFromTheRightEdge",
                 {},
                 kBorders,
                 SliceHandle::Right,
                 170,
                 0,
                 {},
                 AtlasInsets{5, 2, 15, 5}},
        DragCase{"TopDown", {}, kBorders, SliceHandle::Top, 0, 120, {}, AtlasInsets{5, 10, 5, 5}},
        DragCase{"BottomStopsAtTheTopGuide",
                 {},
                 kBorders,
                 SliceHandle::Bottom,
                 0,
                 90,
                 {},
                 AtlasInsets{5, 2, 5, 23}},
        DragCase{"AGuideOfASpriteWithoutBorders", {}, {}, SliceHandle::Left, 120, 0, {}, {}}),
    [](const auto& row) { return row.param.name; });

TEST(SliceMarks, ASpriteWithoutAPictureCountsItsOwnSize) {
    Document doc;
    SpriteElement e = sprite(0, 0, 40, 20, "missing.png", true);
    e.borders = AtlasInsets{0, 0, 0, 0};
    dragSliceHandle(doc, e, SliceHandle::Right, 30, 0);
    EXPECT_EQ(e.borders, (AtlasInsets{0, 0, 10, 0}));
}

TEST(SliceMarks, NothingOfASpriteWhoseGeometryIsNotFinite) {
    Document doc = docWithSprite(AtlasPivot{0.5, 0.5}, kBorders);
    doc.elements[0].width = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(pivotMarkOf(doc.elements[0]));
    EXPECT_FALSE(guideLinesOf(doc, doc.elements[0]));
    dragSliceHandle(doc, doc.elements[0], SliceHandle::Pivot, 10, 10);
    EXPECT_EQ(doc.elements[0].pivot, (AtlasPivot{0.5, 0.5}));
}

// A press on the mark drags it, not the sprite; the release is one undo step.
TEST(SliceMarks, AMouseDragOfThePivotIsOneSnapshot) {
    Editor editor;
    editor.doc = docWithSprite(AtlasPivot{0.5, 0.5}, kBorders);
    pushUndoSnapshot(editor);
    onCanvasLeftButtonDown(editor, 150, 125);
    onCanvasPointerMove(editor, 160, 130);
    onCanvasPointerMove(editor, 150, 150);
    onCanvasLeftButtonUp(editor, 150, 150);
    const SpriteElement& e = editor.doc.elements[0];
    EXPECT_EQ(e.x, 100);
    EXPECT_EQ(e.y, 100);
    EXPECT_EQ(e.pivot, (AtlasPivot{0.5, 1}));
    EXPECT_EQ(editor.history.undoStack.size(), 2u);
    EXPECT_EQ(editor.drag.sliceHandle, SliceHandle::None);
}

TEST(SliceMarks, AMarkNotShownCannotBeTaken) {
    Editor editor;
    editor.doc = docWithSprite(AtlasPivot{0.5, 0.5}, {});
    editor.doc.elements[0].selected = 0;  // as an Undo leaves it
    onCanvasLeftButtonDown(editor, 150, 125);
    EXPECT_EQ(editor.drag.sliceHandle, SliceHandle::None);
    EXPECT_EQ(editor.drag.isMoving, 1);
}

TEST(SliceMarks, ACornerGrabBeatsAGuide) {
    Editor editor;
    editor.doc = docWithSprite({}, AtlasInsets{1, 1, 1, 1});
    onCanvasLeftButtonDown(editor, 102, 102);
    EXPECT_EQ(editor.drag.sliceHandle, SliceHandle::None);
    EXPECT_EQ(editor.drag.isResizing, 1);
}

TEST(SliceMarks, OnlyTheSelectedSpriteShowsThem) {
    Document doc = docWithSprite(AtlasPivot{0.5, 1}, kBorders);
    doc.elements[0].selected = 0;
    const Image plain = paintedCanvas(doc);
    EXPECT_NE(plain.pixel(150, 150), kPivotColour);
    doc.elements[0].selected = 1;
    const Image marked = paintedCanvas(doc);
    EXPECT_EQ(marked.pixel(150, 150), kPivotColour);  // the cross's centre
    EXPECT_EQ(marked.pixel(110, 120), kGuideColour);  // the left guide
    EXPECT_EQ(marked.pixel(130, 140), kGuideColour);  // the bottom guide
}

// Dragging repaints only around the mark, and what it repaints is what a whole paint gives.
TEST(SliceMarks, TheRendererRepaintsAMovedMarkAsAWholePaintDoes) {
    Document doc = docWithSprite(AtlasPivot{0.5, 0.5}, kBorders);
    doc.canvasWidth = doc.canvasHeight = 512;
    CanvasRenderer renderer;
    renderer.render(doc);
    doc.elements[0].pivot = AtlasPivot{0.9, 0.1};
    doc.elements[0].borders = AtlasInsets{10, 2, 5, 5};
    const PixelRect changed = renderer.render(doc);
    EXPECT_FALSE(changed.empty());
    EXPECT_LE(changed.width, 200);
    const Image whole = paintedCanvas(doc);
    EXPECT_EQ(renderer.picture().pixels, whole.pixels);
}

}  // namespace
}  // namespace vorlim
