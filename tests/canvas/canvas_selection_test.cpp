#include <gtest/gtest.h>

#include "canvas/canvas_mouse.h"
#include "canvas/canvas_nudge.h"
#include "canvas/canvas_selection.h"
#include "canvas_test_support.h"
#include "document/undo.h"

namespace vorlim {
namespace {

using testing_support::sprite;

constexpr PointerModifiers kCtrl{false, true};

// Three 20-pixel sprites in a row at x = 0, 100, 200, the first selected, one snapshot taken.
class CanvasSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) doc().elements.push_back(sprite(100.0f * static_cast<float>(i), 0, 20, 20));
        selectOnly(doc(), {0}, 0);
        pushUndoSnapshot(editor);
    }
    Document& doc() { return editor.doc; }
    void click(int x, int y, PointerModifiers modifiers = {}) {
        onCanvasLeftButtonDown(editor, x, y, {}, modifiers);
        onCanvasLeftButtonUp(editor, x, y);
    }
    void drag(int x0, int y0, int x1, int y1, PointerModifiers modifiers = {}) {
        onCanvasLeftButtonDown(editor, x0, y0, {}, modifiers);
        for (int step = 1; step <= 4; ++step) {
            onCanvasPointerMove(editor, x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
        }
        onCanvasLeftButtonUp(editor, x1, y1);
    }

    Editor editor;
};

TEST_F(CanvasSelectionTest, CtrlClickAddsAndRemovesWithoutMoving) {
    click(110, 10, kCtrl);
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{0, 1}));
    EXPECT_EQ(doc().selectedIndex, 1);
    click(10, 10, kCtrl);
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{1}));
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(doc().elements[1].x, 100.0f);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);  // selection is no edit
}

TEST_F(CanvasSelectionTest, SeveralSelectedMoveTogetherAsOneUndoStep) {
    click(210, 10, kCtrl);
    drag(15, 15, 45, 25);  // the press is on sprite 0, one of the two
    EXPECT_EQ(doc().elements[0].x, 30.0f);
    EXPECT_EQ(doc().elements[0].y, 10.0f);
    EXPECT_EQ(doc().elements[1].x, 100.0f);  // not selected
    EXPECT_EQ(doc().elements[2].x, 230.0f);
    EXPECT_EQ(doc().elements[2].y, 10.0f);
    ASSERT_EQ(editor.history.undoStack.size(), 2u);
    undo(editor);
    EXPECT_EQ(doc().elements[0].x, 0.0f);
    EXPECT_EQ(doc().elements[2].x, 200.0f);
}

TEST_F(CanvasSelectionTest, ArrowKeysMoveEverySelectedSpriteOnePressOneStep) {
    click(110, 10, kCtrl);
    click(210, 10, kCtrl);
    for (int i = 0; i < 3; ++i) nudgeSelectedSprite(editor, 1, 0);
    endNudge(editor);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doc().elements[i].x, 100.0f * static_cast<float>(i) + 3) << i;
    EXPECT_EQ(editor.history.undoStack.size(), 2u);
}

TEST_F(CanvasSelectionTest, CtrlBandOnEmptyCanvasAddsWhatItTouches) {
    drag(90, 50, 250, 15, kCtrl);  // from below the row up into sprites 1 and 2
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(editor.history.undoStack.size(), 1u);

    // A plain drag on empty canvas clears the selection and selects nothing, as always.
    drag(90, 50, 250, 15);
    EXPECT_TRUE(selectedIndices(doc()).empty());
    EXPECT_EQ(doc().selectedIndex, -1);
}

TEST_F(CanvasSelectionTest, CornersResizeOnlyASpriteSelectedAlone) {
    click(110, 10, kCtrl);
    drag(0, 0, 5, 5);  // sprite 0's top-left corner: with two selected, both move
    EXPECT_EQ(doc().elements[0].width, 20.0f);
    EXPECT_EQ(doc().elements[0].x, 5.0f);
    EXPECT_EQ(doc().elements[1].x, 105.0f);
}

TEST(SpritesInBand, TouchingCountsInEitherCornerOrder) {
    Document doc;
    doc.elements = {sprite(0, 0, 10, 10), sprite(20, 0, 10, 10)};
    EXPECT_EQ(spritesInBand(doc, 10, 10, 15, 15), (std::vector<int>{0}));
    EXPECT_EQ(spritesInBand(doc, 25, 5, 5, 0), (std::vector<int>{0, 1}));
    EXPECT_TRUE(spritesInBand(doc, 11, 0, 19, 20).empty());
}

}  // namespace
}  // namespace vorlim
