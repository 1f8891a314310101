#include "document/undo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/image_import.h"
#include "document_test_support.h"

namespace vorlim {
namespace {

using testing::makeSprite;
using testing::RecordingViews;

class UndoTest : public ::testing::Test {
  protected:
    Editor editor;
    RecordingViews views;

    void SetUp() override {
        editor.setViews(&views);
        pushUndoSnapshot(editor);  // the empty document at start-up
    }
    ElementList& elements() { return editor.doc.elements; }
    void edit(float x) {
        if (elements().empty()) elements().push_back(makeSprite(0, 0, 16, 16, "", "s"));
        elements()[0].x = x;
        pushUndoSnapshot(editor);
    }
    float x() const { return editor.doc.elements.at(0).x; }
};

TEST_F(UndoTest, FreshStartHasNothingToUndoOrRedo) {
    EXPECT_FALSE(views.undoItemEnabled);
    EXPECT_FALSE(views.redoItemEnabled);
    views.calls.clear();
    undo(editor);
    redo(editor);
    EXPECT_TRUE(views.calls.empty()) << "undo or redo touched the views";
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
}

TEST_F(UndoTest, MoveUndoRedo) {
    edit(10);
    edit(50);
    EXPECT_TRUE(views.undoItemEnabled);
    EXPECT_FALSE(views.redoItemEnabled);

    elements()[0].selected = 1;
    editor.doc.selectedIndex = 0;
    views.calls.clear();
    undo(editor);
    EXPECT_EQ(x(), 10);
    EXPECT_EQ(elements()[0].selected, 0);
    EXPECT_EQ(editor.doc.selectedIndex, -1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"rebuildSpriteList", "showProperties(-1)",
                                                     "redrawCanvas", "setDeleteEnabled(false)",
                                                     "setUndoRedoEnabled(true,true)"}));

    redo(editor);
    EXPECT_EQ(x(), 50);
    EXPECT_TRUE(views.undoItemEnabled);
    EXPECT_FALSE(views.redoItemEnabled);

    undo(editor);
    undo(editor);
    EXPECT_TRUE(elements().empty());
    EXPECT_FALSE(views.undoItemEnabled);
    EXPECT_TRUE(views.redoItemEnabled);
    EXPECT_EQ(editor.history.redoStack.size(), 2u);
}

TEST_F(UndoTest, ANewEditDropsWhatCouldBeRedone) {
    edit(10);
    edit(20);
    undo(editor);
    edit(30);
    EXPECT_FALSE(views.redoItemEnabled);
    EXPECT_TRUE(editor.history.redoStack.empty());
    redo(editor);
    EXPECT_EQ(x(), 30);
    undo(editor);
    EXPECT_EQ(x(), 10) << "the undone state came back";
}

TEST_F(UndoTest, KeepsFiftyEntriesAndRedoGrowsBackWithoutLimit) {
    for (int i = 1; i <= 60; ++i) edit(static_cast<float>(i));
    EXPECT_EQ(editor.history.undoStack.size(), kUndoLimit);

    int undos = 0;
    for (float expected = 59; editor.history.undoStack.size() >= 2; --expected, ++undos) {
        undo(editor);
        ASSERT_EQ(x(), expected);
    }
    EXPECT_EQ(undos, 49);
    EXPECT_EQ(x(), 11) << "the oldest reachable state is the one after the 11th edit";
    undo(editor);
    EXPECT_EQ(x(), 11);

    while (!editor.history.redoStack.empty()) redo(editor);
    EXPECT_EQ(x(), 60);
    EXPECT_EQ(editor.history.undoStack.size(), kUndoLimit);
}

TEST_F(UndoTest, SnapshotsHoldTwoDecimals) {
    edit(12.345f);
    elements()[0].width = 33.333f;
    edit(12.345f);
    undo(editor);
    EXPECT_EQ(x(), 12.35f);
    redo(editor);
    EXPECT_EQ(x(), 12.35f);
    EXPECT_EQ(elements()[0].width, 33.33f);
}

TEST_F(UndoTest, ClearingTheHistoryLeavesRoomForOneNewEntry) {
    edit(1);
    undo(editor);
    clearUndoHistory(editor);
    EXPECT_TRUE(editor.history.undoStack.empty());
    EXPECT_TRUE(editor.history.redoStack.empty());
    pushUndoSnapshot(editor);
    EXPECT_FALSE(views.undoItemEnabled);
    EXPECT_FALSE(views.redoItemEnabled);
}

TEST_F(UndoTest, ASpriteWhoseFileWasDeletedComesBackAsAPlaceholder) {
    testing::TempDir dir;
    const std::string path = dir.file("hero.png");
    ASSERT_TRUE(testing::writeTestPng(path, 32, 16));
    ASSERT_TRUE(addSpriteFromFile(editor, path));
    pushUndoSnapshot(editor);
    elements()[0].x = 100;
    pushUndoSnapshot(editor);

    std::filesystem::remove(path);
    undo(editor);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].x, 0);
    EXPECT_EQ(elements()[0].sourcePath, path);
    EXPECT_EQ(elements()[0].width, 32);
    EXPECT_FALSE(editor.doc.imageCache.contains(path));
}

}  // namespace
}  // namespace vorlim

namespace vorlim {
namespace {

// What an application keeps beside the sprites; "" until set.
class RecordedExtra final : public SnapshotExtra {
  public:
    std::string value;
    std::string save() const override { return value; }
    void restore(const std::string& saved) override { value = saved; }
};

TEST(UndoExtra, EachSnapshotBringsBackWhatWasSavedWithIt) {
    Editor editor;
    RecordedExtra extra;
    editor.setSnapshotExtra(&extra);
    pushUndoSnapshot(editor);
    for (const char* value : {"padding 2", "padding 4"}) {
        extra.value = value;
        pushUndoSnapshot(editor);  // an edit of the extra alone: the same layout text
    }
    undo(editor);
    EXPECT_EQ(extra.value, "padding 2");
    undo(editor);
    EXPECT_EQ(extra.value, "");
    redo(editor);
    redo(editor);
    EXPECT_EQ(extra.value, "padding 4");

    // Past the limit, the oldest snapshot goes with its extra.
    for (std::size_t i = 0; i < kUndoLimit + 5; ++i) {
        extra.value = std::to_string(i);
        pushUndoSnapshot(editor);
    }
    EXPECT_EQ(editor.history.undoExtras.size(), editor.history.undoStack.size());
    while (editor.history.undoStack.size() > 1) undo(editor);
    EXPECT_EQ(extra.value, "5") << "the five oldest went";
}

}  // namespace
}  // namespace vorlim
