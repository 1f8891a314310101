#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "canvas/canvas_render.h"
#include "recording_views.h"

namespace vorlim {
namespace {

using testing_support::RecordingViews;

struct Box {
    float x, y, width, height;
};

struct ExtentCase {
    std::string name;
    int canvas;
    std::vector<Box> sprites;
    std::string expected;
};

class ExtentTable : public testing::TestWithParam<ExtentCase> {};

TEST_P(ExtentTable, CoversCanvasAndSprites) {
    const ExtentCase& c = GetParam();
    Editor editor;
    RecordingViews views;
    editor.setViews(&views);
    editor.doc.canvasWidth = editor.doc.canvasHeight = c.canvas;
    for (const Box& b : c.sprites) {
        SpriteElement e;
        e.x = b.x;
        e.y = b.y;
        e.width = b.width;
        e.height = b.height;
        editor.doc.elements.push_back(e);
    }
    updateScrollExtent(editor);
    EXPECT_EQ(views.calls, std::vector<std::string>{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtentTable,
    testing::Values(
        ExtentCase{"EmptyIsTheCanvas", 1024, {}, "setScrollExtent(1024,1024)"},
        ExtentCase{
            "FractionTruncated", 1024, {{1000, 0, 30.75f, 10}}, "setScrollExtent(1030,1024)"},
        ExtentCase{"BelowTheCanvas", 512, {{0, 600, 10, 10.9f}}, "setScrollExtent(512,610)"},
        ExtentCase{
            "NeverSmallerThanCanvas", 1024, {{-500, -500, 10, 10}}, "setScrollExtent(1024,1024)"},
        ExtentCase{"FurthestSpriteWins",
                   512,
                   {{0, 0, 700, 10}, {800, 0, 5, 10}, {0, 0, 10, 10}},
                   "setScrollExtent(805,512)"},
        ExtentCase{"NanIgnored", 512, {{NAN, NAN, 10, 10}}, "setScrollExtent(512,512)"},
        ExtentCase{"HugeHeldInIntRange",
                   512,
                   {{1e30f, 0, INFINITY, 10}},
                   "setScrollExtent(" + std::to_string(INT_MAX) + ",512)"}),
    [](const testing::TestParamInfo<ExtentCase>& p) { return p.param.name; });

TEST(SetCanvasSize, ResizesExtendsChecksAndRedrawsWithoutMovingSprites) {
    Editor editor;
    RecordingViews views;
    editor.setViews(&views);
    SpriteElement e;
    e.x = 900;
    e.width = 100;
    e.height = 50;
    editor.doc.elements.push_back(e);

    setCanvasSize(editor, 512, 512);

    EXPECT_EQ(editor.doc.canvasWidth, 512);
    EXPECT_EQ(editor.doc.canvasHeight, 512);
    const std::vector<std::string> expected = {"resizeCanvasView(512,512)",
                                               "setScrollExtent(1000,512)",
                                               "setCanvasSizeChecks(512)", "redrawCanvas"};
    EXPECT_EQ(views.calls, expected);
    EXPECT_EQ(editor.doc.elements[0].x, 900.0f);
    EXPECT_EQ(editor.doc.elements[0].width, 100.0f);
    EXPECT_TRUE(editor.history.undoStack.empty());
}

TEST(SetCanvasSize, SameSizeStillRecomputesEverything) {
    Editor editor;
    RecordingViews views;
    editor.setViews(&views);
    setCanvasSize(editor, 1024, 1024);
    const std::vector<std::string> expected = {"resizeCanvasView(1024,1024)",
                                               "setScrollExtent(1024,1024)",
                                               "setCanvasSizeChecks(1024)", "redrawCanvas"};
    EXPECT_EQ(views.calls, expected);
}

}  // namespace
}  // namespace vorlim
