#include "canvas/canvas_mouse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "recording_views.h"

namespace vorlim {
namespace {

using testing_support::RecordingViews;

struct Rect {
    float x, y, width, height;
};

struct Sprite {
    Rect rect;
    std::string path = "missing.png";
    bool lockAspect = false;
};

struct NaturalSize {
    std::string path;
    int width;
    int height;
};

enum class Kind { Down, Move, Up };
struct Event {
    Kind kind;
    int x;
    int y;
    bool centred = false;
};

struct MouseCase {
    std::string name;
    std::vector<Sprite> sprites;
    int selectedBefore;
    std::vector<NaturalSize> cache;
    std::vector<Event> events;
    int checkedSprite;           // whose rectangle is compared
    std::optional<Rect> expect;  // none: all sprites keep their rectangles
    int selectedAfter;
    std::size_t snapshots;
    int resizeHandleAfterDown = -1;  // -1: not checked
};

Editor& setUp(Editor& editor, const MouseCase& c) {
    for (const Sprite& s : c.sprites) {
        SpriteElement e;
        e.tag = 1;
        e.x = s.rect.x;
        e.y = s.rect.y;
        e.width = s.rect.width;
        e.height = s.rect.height;
        e.sourcePath = s.path;
        e.lockAspect = s.lockAspect ? 1 : 0;
        editor.doc.elements.push_back(e);
    }
    editor.doc.selectedIndex = c.selectedBefore;
    if (c.selectedBefore >= 0) editor.doc.elements[c.selectedBefore].selected = 1;
    for (const NaturalSize& n : c.cache) {
        editor.doc.imageCache[n.path] = CachedImage{nullptr, n.width, n.height};
    }
    return editor;
}

class MouseTable : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseTable, EditsAsExpected) {
    const MouseCase& c = GetParam();
    Editor editor;
    setUp(editor, c);
    const ElementList before = editor.doc.elements;
    for (const Event& ev : c.events) {
        switch (ev.kind) {
            case Kind::Down:
                onCanvasLeftButtonDown(editor, ev.x, ev.y);
                if (c.resizeHandleAfterDown >= 0) {
                    EXPECT_EQ(editor.drag.isResizing != 0 ? editor.drag.resizeHandle : 0,
                              c.resizeHandleAfterDown);
                }
                break;
            case Kind::Move:
                onCanvasPointerMove(editor, ev.x, ev.y, PointerModifiers{ev.centred});
                break;
            case Kind::Up:
                onCanvasLeftButtonUp(editor, ev.x, ev.y);
                break;
        }
    }
    const ElementList& after = editor.doc.elements;
    for (std::size_t i = 0; i < after.size(); ++i) {
        Rect want{before[i].x, before[i].y, before[i].width, before[i].height};
        if (c.expect && static_cast<int>(i) == c.checkedSprite) want = *c.expect;
        EXPECT_FLOAT_EQ(after[i].x, want.x) << "sprite " << i;
        EXPECT_FLOAT_EQ(after[i].y, want.y) << "sprite " << i;
        EXPECT_FLOAT_EQ(after[i].width, want.width) << "sprite " << i;
        EXPECT_FLOAT_EQ(after[i].height, want.height) << "sprite " << i;
        EXPECT_EQ(after[i].selected, static_cast<int>(i) == c.selectedAfter ? 1 : 0);
    }
    EXPECT_EQ(editor.doc.selectedIndex, c.selectedAfter);
    EXPECT_EQ(editor.history.undoStack.size(), c.snapshots);
    EXPECT_EQ(editor.drag.isMoving, 0);
    EXPECT_EQ(editor.drag.isResizing, 0);
}

const Sprite kSquare20{{100, 100, 20, 20}};
const Sprite kBox100{{100, 100, 100, 100}};

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MouseTable,
    testing::Values(
        MouseCase{"SmallSpriteMiddlePicksHandle4",
                  {kSquare20},
                  0,
                  {},
                  {{Kind::Down, 110, 110}, {Kind::Move, 130, 125}, {Kind::Up, 130, 125}},
                  0,
                  Rect{100, 100, 30, 25},
                  0,
                  1,
                  4},
        MouseCase{"PressOutsideCornerMissesSelectedSprite",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 97, 100}, {Kind::Move, 150, 150}, {Kind::Up, 150, 150}},
                  0,
                  std::nullopt,
                  -1,
                  0,
                  0},
        MouseCase{"PressOutsideCornerSelectsWhatLiesBelow",
                  {{{0, 0, 100, 200}}, kBox100},
                  1,
                  {},
                  {{Kind::Down, 97, 100}, {Kind::Up, 97, 100}},
                  0,
                  std::nullopt,
                  0,
                  1,
                  0},
        MouseCase{"Handle1PushedPastRightEdge",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 100, 100},
                   {Kind::Move, 190, 100},
                   {Kind::Move, 250, 100},
                   {Kind::Move, 150, 100},
                   {Kind::Up, 150, 100}},
                  0,
                  Rect{150, 100, 116, 100},
                  0,
                  1,
                  1},
        MouseCase{"Handle4PulledPastLeftEdge",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 200, 200}, {Kind::Move, 20, 150}, {Kind::Up, 20, 150}},
                  0,
                  Rect{100, 100, 16, 50},
                  0,
                  1,
                  4},
        MouseCase{"AspectLockHandle4",
                  {{{0, 0, 200, 100}, "a.png", true}},
                  0,
                  {{"a.png", 200, 100}},
                  {{Kind::Down, 200, 100}, {Kind::Move, 300, 40}, {Kind::Up, 300, 40}},
                  0,
                  Rect{0, 0, 300, 150},
                  0,
                  1,
                  4},
        MouseCase{"AspectLockHandle1KeepsTopEdge",
                  {{{100, 100, 200, 100}, "a.png", true}},
                  0,
                  {{"a.png", 200, 100}},
                  {{Kind::Down, 100, 100}, {Kind::Move, 0, 0}, {Kind::Up, 0, 0}},
                  0,
                  Rect{0, 100, 300, 150},
                  0,
                  1,
                  1},
        MouseCase{"AspectLockRaisedToMinimum",
                  {{{0, 0, 100, 1}, "wide.png", true}},
                  0,
                  {{"wide.png", 1000, 10}},
                  {{Kind::Down, 100, 1}, {Kind::Move, 100, 1}, {Kind::Up, 100, 1}},
                  0,
                  Rect{0, 0, 100, 16},
                  0,
                  1,
                  4},
        MouseCase{"AspectLockWithoutCacheEntryFollowsPointer",
                  {{{0, 0, 200, 100}, "gone.png", true}},
                  0,
                  {},
                  {{Kind::Down, 200, 100}, {Kind::Move, 300, 40}, {Kind::Up, 300, 40}},
                  0,
                  Rect{0, 0, 300, 40},
                  0,
                  1,
                  4},
        MouseCase{"AspectLockZeroNaturalWidthKeepsHeight",
                  {{{0, 0, 200, 100}, "a.png", true}},
                  0,
                  {{"a.png", 0, 100}},
                  {{Kind::Down, 200, 100}, {Kind::Move, 300, 40}, {Kind::Up, 300, 40}},
                  0,
                  Rect{0, 0, 300, 100},
                  0,
                  1,
                  4},
        MouseCase{"FractionalMoveKeepsFraction",
                  {{{10.25f, 5, 30, 30}}},
                  -1,
                  {},
                  {{Kind::Down, 20, 10}, {Kind::Move, 50, -20}, {Kind::Up, 50, -20}},
                  0,
                  Rect{40.25f, -25, 30, 30},
                  0,
                  1,
                  0},
        MouseCase{"OverlapGoesToLatest",
                  {{{0, 0, 100, 100}}, {{50, 50, 100, 100}}},
                  -1,
                  {},
                  {{Kind::Down, 75, 75}, {Kind::Move, 85, 95}, {Kind::Up, 85, 95}},
                  1,
                  Rect{60, 70, 100, 100},
                  1,
                  1,
                  0},
        MouseCase{"RightAndBottomEdgesHit",
                  {kBox100},
                  -1,
                  {},
                  {{Kind::Down, 200, 200}, {Kind::Up, 200, 200}},
                  0,
                  std::nullopt,
                  0,
                  1,
                  0},
        MouseCase{"EmptyCanvasClearsSelectionNoSnapshot",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 500, 500}, {Kind::Move, 10, 10}, {Kind::Up, 10, 10}},
                  0,
                  std::nullopt,
                  -1,
                  0,
                  0},
        MouseCase{"ClickWithoutMoveStillSnapshots",
                  {kBox100},
                  -1,
                  {},
                  {{Kind::Down, 150, 150}, {Kind::Up, 150, 150}},
                  0,
                  std::nullopt,
                  0,
                  1,
                  0},
        MouseCase{"DoubleClickSnapshotsTwice",
                  {kBox100},
                  -1,
                  {},
                  {{Kind::Down, 150, 150},
                   {Kind::Up, 150, 150},
                   {Kind::Down, 150, 150},
                   {Kind::Up, 150, 150}},
                  0,
                  std::nullopt,
                  0,
                  2,
                  -1},
        MouseCase{"MoveAfterReleaseDoesNothing",
                  {kBox100},
                  -1,
                  {},
                  {{Kind::Down, 150, 150}, {Kind::Up, 150, 150}, {Kind::Move, 300, 300}},
                  0,
                  std::nullopt,
                  0,
                  1,
                  0},
        MouseCase{"CentreAnchoredKeepsCentre",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 200, 200}, {Kind::Move, 220, 180, true}, {Kind::Up, 220, 180}},
                  0,
                  Rect{80, 120, 140, 60},
                  0,
                  1,
                  4},
        MouseCase{"CentreAnchoredWithAspectLock",
                  {{{0, 0, 200, 100}, "a.png", true}},
                  0,
                  {{"a.png", 200, 100}},
                  {{Kind::Down, 200, 100}, {Kind::Move, 300, 0, true}, {Kind::Up, 300, 0}},
                  0,
                  Rect{-100, -50, 400, 200},
                  0,
                  1,
                  4},
        MouseCase{"CentreAnchoredCornerFollowsPointer",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 100, 100},
                   {Kind::Move, 90, 80, true},
                   {Kind::Move, 80, 70, true},
                   {Kind::Up, 80, 70}},
                  0,
                  Rect{80, 70, 140, 160},
                  0,
                  1,
                  1},
        MouseCase{"CentreAnchoredRespectsMinimum",
                  {kBox100},
                  0,
                  {},
                  {{Kind::Down, 100, 100}, {Kind::Move, 400, 400, true}, {Kind::Up, 400, 400}},
                  0,
                  Rect{142, 142, 16, 16},
                  0,
                  1,
                  1}),
    [](const testing::TestParamInfo<MouseCase>& p) { return p.param.name; });

TEST(CanvasMouse, ViewsRefreshInOrderOnEachStep) {
    Editor editor;
    RecordingViews views;
    editor.setViews(&views);
    SpriteElement e;
    e.width = e.height = 50;
    editor.doc.elements.push_back(e);

    onCanvasLeftButtonDown(editor, 10, 10);
    onCanvasPointerMove(editor, 20, 20);
    onCanvasPointerMove(editor, 30, 20);
    onCanvasLeftButtonUp(editor, 30, 20);
    onCanvasLeftButtonDown(editor, 900, 900);

    const std::vector<std::string> expected = {
        "rebuildSpriteList",  "showProperties(0)", "redrawCanvas", "showProperties(0)",
        "redrawCanvas",       "showProperties(0)", "redrawCanvas", "rebuildSpriteList",
        "showProperties(-1)", "redrawCanvas"};
    EXPECT_EQ(views.calls, expected);
}

// A layout file may hold any lock value; every non-zero one locks, as the writer saves it as 1.
// Away from 100 % the grab zone stays 12 screen pixels wide: further in canvas pixels when
// reduced, nearer when magnified.
TEST(CanvasMouse, HandleReachFollowsTheZoom) {
    const struct {
        Zoom zoom;
        int inside;  // distance from the corner, into the sprite, of the press
        bool resizes;
    } cases[] = {
        {{1, 16}, 192, true}, {{1, 16}, 193, false}, {{2, 3}, 18, true}, {{2, 3}, 19, false},
        {{1, 1}, 12, true},   {{1, 1}, 13, false},   {{2, 1}, 6, true},  {{2, 1}, 7, false},
        {{4, 1}, 3, true},    {{4, 1}, 4, false},    {{16, 1}, 1, true}, {{16, 1}, 2, false},
    };
    for (const auto& c : cases) {
        Editor editor;
        SpriteElement e;
        e.x = e.y = 1000;
        e.width = e.height = 800;
        e.selected = 1;
        editor.doc.elements.push_back(e);
        editor.doc.selectedIndex = 0;
        onCanvasLeftButtonDown(editor, 1000 + c.inside, 1000 + c.inside, c.zoom);
        EXPECT_EQ(editor.drag.isResizing == 1, c.resizes)
            << c.zoom.numerator << "/" << c.zoom.denominator << " at " << c.inside;
        EXPECT_EQ(editor.drag.isMoving == 1, !c.resizes);
    }
}

TEST(CanvasMouse, SmallSpriteMovesFromItsMiddleWhenMagnified) {
    for (const Zoom zoom : {Zoom{2, 1}, Zoom{4, 1}, Zoom{16, 1}}) {
        Editor editor;
        SpriteElement e;
        e.width = e.height = 16;
        e.selected = 1;
        editor.doc.elements.push_back(e);
        editor.doc.selectedIndex = 0;
        onCanvasLeftButtonDown(editor, 8, 8, zoom);
        EXPECT_EQ(editor.drag.isMoving, 1) << zoom.numerator;
        EXPECT_EQ(editor.drag.isResizing, 0) << zoom.numerator;
    }
}

TEST(CanvasMouse, AnyNonZeroLockKeepsTheAspect) {
    Editor editor;
    SpriteElement e;
    e.width = 200;
    e.height = 100;
    e.sourcePath = "a.png";
    e.lockAspect = 2;
    editor.doc.elements.push_back(e);
    editor.doc.imageCache["a.png"] = CachedImage{nullptr, 200, 100};
    editor.doc.selectedIndex = 0;

    onCanvasLeftButtonDown(editor, 200, 100);
    onCanvasPointerMove(editor, 300, 400);
    EXPECT_EQ(editor.doc.elements[0].width, 300.0f);
    EXPECT_EQ(editor.doc.elements[0].height, 150.0f);
}

TEST(CanvasMouse, DragOfVanishedSpriteChangesNothingButReleaseSnapshots) {
    Editor editor;
    SpriteElement e;
    e.width = e.height = 50;
    editor.doc.elements.push_back(e);
    onCanvasLeftButtonDown(editor, 10, 10);
    editor.doc.elements.clear();
    editor.doc.selectedIndex = -1;
    onCanvasPointerMove(editor, 40, 40);
    onCanvasLeftButtonUp(editor, 40, 40);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
}

TEST(CanvasMouse, ResizeFollowsSelectedIndexNotTheFlags) {
    Editor editor;
    for (int i = 0; i < 2; ++i) {
        SpriteElement e;
        e.x = static_cast<float>(i * 200);
        e.width = e.height = 100;
        editor.doc.elements.push_back(e);
    }
    // The flag says sprite 0, the index says sprite 1: the handle test follows the index.
    editor.doc.elements[0].selected = 1;
    editor.doc.selectedIndex = 1;
    onCanvasLeftButtonDown(editor, 300, 100);
    EXPECT_EQ(editor.drag.isResizing, 1);
    EXPECT_EQ(editor.drag.resizeHandle, 4);
}

TEST(CanvasMouse, ResizeNearFloatMaxRoundsLikeTheHardware) {
    Editor editor;
    SpriteElement e;
    e.width = FLT_MAX;
    e.height = 100;
    e.selected = 1;
    editor.doc.elements.push_back(e);
    editor.doc.selectedIndex = 0;
    onCanvasLeftButtonDown(editor, 0, 0);
    ASSERT_EQ(editor.drag.resizeHandle, 1);
    onCanvasPointerMove(editor, -100, 0);
    EXPECT_EQ(editor.doc.elements[0].width, FLT_MAX);
    EXPECT_EQ(editor.doc.elements[0].x, -100.0f);
}

}  // namespace
}  // namespace vorlim
