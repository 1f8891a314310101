#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>

#include "app/application.h"
#include "document/layout_text.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The real application over the real Qt window, driven with real key and mouse events.
class EditorWindowTest : public RealWindowTest {
  protected:
    // A solid PNG written by Qt, so the decoders read a file they did not write themselves.
    QString makePng(const QString& name, int width, int height, QColor colour) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Adds two sprites through the Add button and its (scripted) dialog.
    void addTwoSprites() {
        const QStringList paths = {makePng("wide.png", 60, 40, Qt::red),
                                   makePng("tall.png", 30, 70, Qt::blue)};
        platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
        QTest::mouseClick(&widget(addButton), Qt::LeftButton);
        ASSERT_EQ(doc().elements.size(), 2u);
    }

    const UndoHistory& history() { return app->editor().history; }
    SpriteElement& selected() { return doc().elements.at(doc().selectedIndex); }
    QWidget& widget(int id) { return *platform->widgetFor(id); }
    QListWidget& list() { return *qobject_cast<QListWidget*>(&widget(spriteList)); }

    // Presses the left button in the middle of the selected sprite and drags it by `offset` in
    // five steps, with window-level events as a real pointer sends them.
    void dragSelected(QPoint offset) {
        const SpriteElement& sprite = selected();
        QWidget& canvas = widget(canvasView);
        QWindow* window = windowOf(canvas);
        const QPoint grab(static_cast<int>(sprite.x + sprite.width / 2),
                          static_cast<int>(sprite.y + sprite.height / 2));
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(canvas, grab));
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(window, inWindow(canvas, grab + offset * step / 5));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(canvas, grab + offset));
    }

    void clickInto(int id) {
        QTest::mouseClick(&widget(id), Qt::LeftButton);
        ASSERT_TRUE(widget(id).hasFocus());
    }
};

TEST_F(EditorWindowTest, StartsInTheStartState) {
    QMainWindow& window = *platform->mainWindow();
    EXPECT_EQ(window.windowTitle(), "Vorlim Spritesheet Generator (v1.2)");
    EXPECT_EQ(window.size(), QSize(1280, 768));
    EXPECT_TRUE(platform->menuAction(kCommandGrid)->isChecked());
    EXPECT_TRUE(platform->menuAction(kCommandCanvas1024)->isChecked());
    EXPECT_FALSE(platform->menuAction(kCommandCanvas512)->isChecked());
    EXPECT_FALSE(platform->menuAction(kCommandUndo)->isEnabled());
    EXPECT_FALSE(platform->menuAction(kCommandRedo)->isEnabled());
    EXPECT_FALSE(widget(deleteButton).isEnabled());
    EXPECT_TRUE(widget(propertyFrame).isHidden());
    EXPECT_EQ(list().count(), 0);
    EXPECT_EQ(widget(canvasView).size(), QSize(1024, 1024));
    EXPECT_GE(platform->canvasPresents, 1);
}

TEST_F(EditorWindowTest, DropOfTwoPngFilesAddsTwoSprites) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(makePng("a.png", 20, 20, Qt::green)),
                  QUrl::fromLocalFile(makePng("b.png", 30, 10, Qt::yellow))});
    QDropEvent drop(QPointF(640, 400), Qt::CopyAction, &data, Qt::LeftButton, {});
    const std::size_t snapshots = history().undoStack.size();
    static_cast<QObject*>(platform->mainWindow())->event(&drop);
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[0].name, "a");
    EXPECT_EQ(doc().elements[1].name, "b");
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(platform->highlightedRow(spriteList), 1);
    EXPECT_EQ(history().undoStack.size(), snapshots + 1);
}

TEST_F(EditorWindowTest, TypingIntoTheXFieldMovesTheSpriteLiveAndLeavingRecordsOnce) {
    addTwoSprites();
    const float before = selected().x;
    const std::size_t snapshots = history().undoStack.size();
    clickInto(xField);
    QTest::keyClick(&widget(xField), Qt::Key_A, Qt::ControlModifier);

    int presents = platform->canvasPresents;
    QTest::keyClick(&widget(xField), Qt::Key_1);
    EXPECT_EQ(selected().x, 1.0f);
    EXPECT_EQ(platform->canvasPresents, presents + 1);
    presents = platform->canvasPresents;
    QTest::keyClick(&widget(xField), Qt::Key_2);
    EXPECT_EQ(selected().x, 12.0f);
    EXPECT_EQ(platform->canvasPresents, presents + 1);
    EXPECT_EQ(platform->text(xField), "12");
    EXPECT_EQ(history().undoStack.size(), snapshots);

    QTest::keyClick(&widget(xField), Qt::Key_Tab);
    EXPECT_EQ(history().undoStack.size(), snapshots + 1);
    const std::size_t index = static_cast<std::size_t>(doc().selectedIndex);
    QTest::keyClick(&widget(yField), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).x, before);
}

// The press on the canvas moves the focus off the field first, so the edit is recorded before
// the press clears the selection and hides the panel; otherwise Undo would skip the edit.
TEST_F(EditorWindowTest, AFieldEditEndedByAClickOnEmptyCanvasIsRecorded) {
    addTwoSprites();
    const std::size_t snapshots = history().undoStack.size();
    clickInto(xField);
    QTest::keyClick(&widget(xField), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&widget(xField), Qt::Key_7);
    ASSERT_EQ(selected().x, 7.0f);

    QWidget& canvas = widget(canvasView);
    const QPoint empty(700, 500);
    QTest::mousePress(windowOf(canvas), Qt::LeftButton, {}, inWindow(canvas, empty));
    QTest::mouseRelease(windowOf(canvas), Qt::LeftButton, {}, inWindow(canvas, empty));
    EXPECT_EQ(doc().selectedIndex, -1);
    ASSERT_EQ(history().undoStack.size(), snapshots + 1);
    EXPECT_EQ(history().undoStack.front(), serializeLayout(doc().elements));
}

TEST_F(EditorWindowTest, RenamingKeepsTheRowHighlightedAndUpdatesItPerKeystroke) {
    addTwoSprites();
    const int row = platform->highlightedRow(spriteList);
    ASSERT_GE(row, 0);
    clickInto(nameField);
    QTest::keyClick(&widget(nameField), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&widget(nameField), Qt::Key_H);
    EXPECT_EQ(list().item(row)->text(), " h");
    EXPECT_EQ(platform->highlightedRow(spriteList), row);
    QTest::keyClicks(&widget(nameField), "ero");
    EXPECT_EQ(list().item(row)->text(), " hero");
    EXPECT_EQ(platform->highlightedRow(spriteList), row);
    EXPECT_EQ(selected().name, "hero");
    EXPECT_TRUE(widget(nameField).hasFocus());
}

// With the filter on, a name it no longer matches still renames by the whole text typed.
TEST_F(EditorWindowTest, RenamingWithTheFilterOnTakesTheWholeName) {
    addTwoSprites();
    QTest::keyClick(platform->mainWindow(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(widget(filterField).hasFocus());
    QTest::keyClicks(&widget(filterField), "wide");
    ASSERT_EQ(list().count(), 1);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      list().visualItemRect(list().item(0)).center());
    ASSERT_EQ(selected().name, "wide");
    clickInto(nameField);
    QTest::keyClick(&widget(nameField), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&widget(nameField), "stone_a");
    QTest::keyClick(&widget(nameField), Qt::Key_Tab);
    EXPECT_EQ(selected().name, "stone_a");
    EXPECT_EQ(platform->text(nameField), "stone_a");
    ASSERT_EQ(list().count(), 1);
    EXPECT_EQ(list().item(0)->text(), " stone_a");
    EXPECT_EQ(platform->highlightedRow(spriteList), 0);
    // Escape in the filter lists every sprite again, the renamed one among them.
    QTest::keyClick(&widget(filterField), Qt::Key_Escape);
    EXPECT_TRUE(widget(filterField).isHidden());
    EXPECT_EQ(list().count(), 2);
}

TEST_F(EditorWindowTest, ClickingAListRowSelectsTheSpriteAndFillsThePanel) {
    addTwoSprites();
    const int other = doc().selectedIndex == 0 ? 1 : 0;
    int row = -1;
    for (int r = 0; r < list().count(); ++r) {
        if (platform->rowItemData(spriteList, r) == other) row = r;
    }
    ASSERT_GE(row, 0);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      list().visualItemRect(list().item(row)).center());
    EXPECT_EQ(doc().selectedIndex, other);
    EXPECT_EQ(platform->text(nameField), doc().elements[other].name);
    EXPECT_EQ(platform->text(widthField), "60");
    EXPECT_EQ(platform->text(heightField), "40");
    EXPECT_TRUE(widget(propertyFrame).isVisible());
    EXPECT_TRUE(widget(deleteButton).isEnabled());
}

TEST_F(EditorWindowTest, MouseDragMovesTheSpriteAndRecordsOneSnapshot) {
    addTwoSprites();
    const SpriteElement start = selected();
    const std::size_t snapshots = history().undoStack.size();
    dragSelected(QPoint(30, 20));

    EXPECT_EQ(selected().x, start.x + 30);
    EXPECT_EQ(selected().y, start.y + 20);
    EXPECT_EQ(platform->text(xField), std::to_string(static_cast<int>(start.x) + 30));
    EXPECT_EQ(platform->text(yField), std::to_string(static_cast<int>(start.y) + 20));
    EXPECT_EQ(history().undoStack.size(), snapshots + 1);
}

TEST_F(EditorWindowTest, CtrlZInTheNameFieldRunsTheProgramsUndo) {
    addTwoSprites();
    const SpriteElement before = selected();
    dragSelected(QPoint(25, 15));
    ASSERT_EQ(selected().x, before.x + 25);
    const std::size_t index = static_cast<std::size_t>(doc().selectedIndex);
    clickInto(nameField);
    QTest::keyClick(&widget(nameField), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).x, before.x);
    EXPECT_EQ(doc().elements.at(index).y, before.y);
    // The rebuild hides the frame and so takes the focus from the field; that must not count
    // as the user leaving it, whose snapshot would wipe the redo entry.
    EXPECT_TRUE(widget(propertyFrame).isHidden());
    EXPECT_EQ(history().redoStack.size(), 1u);
    QTest::keyClick(platform->mainWindow(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).x, before.x + 25);
    EXPECT_TRUE(history().redoStack.empty());
}

TEST_F(EditorWindowTest, EditMenuItemsFollowTheStacks) {
    QAction& undoItem = *platform->menuAction(kCommandUndo);
    QAction& redoItem = *platform->menuAction(kCommandRedo);
    addTwoSprites();
    EXPECT_TRUE(undoItem.isEnabled());
    EXPECT_FALSE(redoItem.isEnabled());
    undoItem.trigger();
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_FALSE(undoItem.isEnabled());
    EXPECT_TRUE(redoItem.isEnabled());
    QTest::keyClick(platform->mainWindow(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.size(), 2u);
    EXPECT_TRUE(undoItem.isEnabled());
    EXPECT_FALSE(redoItem.isEnabled());
}

}  // namespace
}  // namespace vorlim::qt::testing
