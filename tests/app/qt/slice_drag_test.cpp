#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/animation_panel.h"
#include "app/application.h"
#include "app/qt/animation_preview.h"
#include "app/qt/canvas_widget.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The pivot mark and the 9-slice guides dragged with real mouse events on the editor's canvas.
class SliceDragTest : public RealWindowTest {
  protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // A 100 x 60 sprite, placed by autoArrange and selected.
        QImage image(100, 60, QImage::Format_ARGB32);
        image.fill(QColor(40, 160, 60));
        const QString path = folder.filePath("button.png");
        ASSERT_TRUE(image.save(path, "PNG"));
        app->handleDrop({path.toStdString()});
        ASSERT_EQ(doc().selectedIndex, 0);
    }

    SpriteElement& sprite() { return doc().elements.at(0); }
    CanvasWidget& canvas() { return *qobject_cast<CanvasWidget*>(platform->widgetFor(canvasView)); }
    QLineEdit& edit(int id) { return *qobject_cast<QLineEdit*>(platform->widgetFor(id)); }
    QString shown(int id) { return edit(id).text(); }

    void typeInto(int id, const QString& text) {
        QTest::mouseClick(&edit(id), Qt::LeftButton);
        QTest::keyClick(&edit(id), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit(id), text);
        QTest::keyClick(&edit(id), Qt::Key_Tab);
    }

    // From one canvas pixel of the sprite's to another, in steps, as a hand would.
    void drag(double fromX, double fromY, double toX, double toY) {
        const auto at = [&](double x, double y) {
            const Zoom zoom = canvas().zoom();
            return inWindow(canvas(),
                            QPoint(viewPixelOf(static_cast<int>(sprite().x + x), 0, zoom),
                                   viewPixelOf(static_cast<int>(sprite().y + y), 0, zoom)));
        };
        QWindow* window = windowOf(canvas());
        const QPoint start = at(fromX, fromY);
        const QPoint end = at(toX, toY);
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(window, start + (end - start) * step / 4);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, end);
    }

    void undo() { platform->menuAction(kCommandUndo)->trigger(); }
};

TEST_F(SliceDragTest, DraggingThePivotMarkChangesItsNumbersAndUndoesInOneStep) {
    typeInto(pivotXField, "0.5");
    ASSERT_EQ(shown(pivotYField), "0.5");
    const float x = sprite().x, y = sprite().y;
    const std::size_t depth = app->editor().history.undoStack.size();
    // The centre to the feet.
    drag(50, 30, 50, 60);
    EXPECT_EQ(shown(pivotXField), "0.5");
    EXPECT_EQ(shown(pivotYField), "1");
    EXPECT_EQ(sprite().x, x);
    EXPECT_EQ(sprite().y, y);
    EXPECT_EQ(app->editor().history.undoStack.size(), depth + 1);
    undo();
    EXPECT_EQ(sprite().pivot, (AtlasPivot{0.5, 0.5}));
}

TEST_F(SliceDragTest, DraggingEachGuideChangesItsNumberAndUndoesInOneStep) {
    for (const auto& [field, text] :
         std::vector<std::pair<int, QString>>{{borderLeftField, "10"},
                                              {borderTopField, "10"},
                                              {borderRightField, "10"},
                                              {borderBottomField, "10"}}) {
        typeInto(field, text);
    }
    ASSERT_EQ(sprite().borders, (AtlasInsets{10, 10, 10, 10}));
    const AtlasInsets start{10, 10, 10, 10};
    const struct {
        int field;
        double fromX, fromY, toX, toY;
        AtlasInsets expected;
        QString number;
    } guides[] = {
        {borderLeftField, 10, 30, 25, 30, {25, 10, 10, 10}, "25"},
        {borderTopField, 50, 10, 50, 20, {10, 20, 10, 10}, "20"},
        {borderRightField, 90, 30, 70, 30, {10, 10, 30, 10}, "30"},
        {borderBottomField, 50, 50, 50, 45, {10, 10, 10, 15}, "15"},
    };
    for (const auto& guide : guides) {
        SCOPED_TRACE(guide.field);
        // After an Undo nothing is selected: a click selects the sprite again.
        QTest::mouseClick(
            &canvas(), Qt::LeftButton, {},
            QPoint(static_cast<int>(sprite().x) + 40, static_cast<int>(sprite().y) + 30));
        ASSERT_EQ(doc().selectedIndex, 0);
        const std::size_t depth = app->editor().history.undoStack.size();
        drag(guide.fromX, guide.fromY, guide.toX, guide.toY);
        EXPECT_EQ(shown(guide.field), guide.number);
        EXPECT_EQ(sprite().borders, guide.expected);
        EXPECT_EQ(app->editor().history.undoStack.size(), depth + 1);
        undo();
        EXPECT_EQ(sprite().borders, start);
    }
}

// The preview steps through the frames on its timer and stops on the last when not looping.
TEST_F(SliceDragTest, ThePreviewPlaysTheSelectedAnimation) {
    auto& tabs = *qobject_cast<QTabWidget*>(platform->widgetFor(sidePanel));
    ASSERT_EQ(tabs.tabText(2), "Animations");
    tabs.setCurrentIndex(2);
    QTest::mouseClick(platform->widgetFor(newAnimationButton), Qt::LeftButton);
    QTest::mouseClick(platform->widgetFor(addFramesButton), Qt::LeftButton);
    QTest::mouseClick(platform->widgetFor(addFramesButton), Qt::LeftButton);
    QTest::mouseClick(platform->widgetFor(addFramesButton), Qt::LeftButton);
    auto& preview = *dynamic_cast<AnimationPreview*>(platform->widgetFor(animationPreview));
    EXPECT_TRUE(preview.playing());
    QTest::mouseClick(platform->widgetFor(loopBox), Qt::LeftButton);  // off
    QLineEdit& rate = edit(framesPerSecondField);
    QTest::mouseClick(&rate, Qt::LeftButton);
    QTest::keyClick(&rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&rate, "100");
    QTest::keyClick(&rate, Qt::Key_Tab);
    EXPECT_EQ(app->editor().history.undoStack.size(), 8u);
    EXPECT_EQ(preview.shownFrame(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.playing(); }, 2000));
    EXPECT_EQ(preview.shownFrame(), 2);
}

}  // namespace
}  // namespace vorlim::qt::testing
