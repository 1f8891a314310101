#include "canvas/canvas_nudge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/canvas_mouse.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "recording_views.h"

namespace vorlim {
namespace {

using testing_support::RecordingViews;

class CanvasNudge : public ::testing::Test {
  protected:
    void SetUp() override {
        editor.setViews(&views);
        SpriteElement e;
        e.x = 10.25f;
        e.y = 20;
        e.width = e.height = 50;
        e.selected = 1;
        editor.doc.elements.push_back(e);
        editor.doc.selectedIndex = 0;
        pushUndoSnapshot(editor);
    }
    const SpriteElement& sprite() const { return editor.doc.elements.front(); }

    Editor editor;
    RecordingViews views;
};

// One press with two auto-repeats, then a Shift press: two edits, undone one by one.
TEST_F(CanvasNudge, EachPressWithItsRepeatsIsOneEdit) {
    for (int i = 0; i < 3; ++i) nudgeSelectedSprite(editor, 1, 0);
    endNudge(editor);
    EXPECT_EQ(sprite().x, 13.25f);
    nudgeSelectedSprite(editor, 0, -16);
    endNudge(editor);
    EXPECT_EQ(sprite().y, 4.0f);
    ASSERT_EQ(editor.history.undoStack.size(), 3u);
    EXPECT_EQ(editor.history.undoStack.front(), serializeLayout(editor.doc.elements));

    undo(editor);
    EXPECT_EQ(editor.doc.elements.front().y, 20.0f);
    EXPECT_EQ(editor.doc.elements.front().x, 13.25f);
    undo(editor);
    EXPECT_EQ(editor.doc.elements.front().x, 10.25f);
}

// Like a drag: the list once at the start of the press, the panel and canvas on every step.
TEST_F(CanvasNudge, ViewsRefreshAsInADrag) {
    nudgeSelectedSprite(editor, 0, 1);
    nudgeSelectedSprite(editor, 0, 1);
    endNudge(editor);
    const std::vector<std::string> expected = {"rebuildSpriteList", "showProperties(0)",
                                               "redrawCanvas", "showProperties(0)", "redrawCanvas"};
    EXPECT_EQ(views.calls, expected);
}

TEST_F(CanvasNudge, NothingMovesWithoutASelectionOrDuringADrag) {
    editor.doc.selectedIndex = -1;
    nudgeSelectedSprite(editor, 1, 1);
    endNudge(editor);
    editor.doc.selectedIndex = 5;  // names no sprite
    nudgeSelectedSprite(editor, 1, 1);
    endNudge(editor);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);

    editor.doc.selectedIndex = 0;
    onCanvasLeftButtonDown(editor, 30, 30);
    nudgeSelectedSprite(editor, 16, 0);
    EXPECT_EQ(sprite().x, 10.25f);
    onCanvasLeftButtonUp(editor, 30, 30);
    endNudge(editor);
    EXPECT_EQ(editor.history.undoStack.size(), 2u);  // the click's snapshot only
}

}  // namespace
}  // namespace vorlim
