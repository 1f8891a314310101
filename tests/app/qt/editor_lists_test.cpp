#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTemporaryDir>

#include "app/application.h"
#include "canvas/canvas_selection.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The real application over the real window with 20 small sprites added.
class EditorListsTest : public RealWindowTest {
  protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        if (HasFatalFailure()) return;
        QStringList paths;
        for (int i = 0; i < 20; ++i) {
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(QColor(10 * i, 100, 200));
            const QString path = folder.filePath(QString("sprite%1.png").arg(i, 2, 10, QChar('0')));
            ASSERT_TRUE(image.save(path, "PNG"));
            paths.append(path);
        }
        platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
        QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
        ASSERT_EQ(doc().elements.size(), 20u);
    }

    QListWidget& list() { return *qobject_cast<QListWidget*>(platform->widgetFor(spriteList)); }
    QPoint rowCentre(int row) { return list().visualItemRect(list().item(row)).center(); }
};

TEST_F(EditorListsTest, TwentySpritesSelectedInTheListMoveTogetherAndUndoInOneStep) {
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rowCentre(0));
    list().scrollToItem(list().item(19));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(19));
    ASSERT_EQ(selectedCount(doc()), 20u);
    EXPECT_FALSE(platform->widgetFor(propertyFrame)->isVisible());

    std::vector<std::pair<float, float>> before;
    for (const SpriteElement& e : doc().elements) before.emplace_back(e.x, e.y);
    const std::size_t depth = app->editor().history.undoStack.size();

    QWidget& canvas = *platform->widgetFor(canvasView);
    QWindow* window = windowOf(canvas);
    const SpriteElement& grabbed = doc().elements[5];
    const QPoint grab(static_cast<int>(grabbed.x) + 12, static_cast<int>(grabbed.y) + 12);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(canvas, grab));
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window, inWindow(canvas, grab + QPoint(10, 20) * step / 4));
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(canvas, grab + QPoint(10, 20)));
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(doc().elements[i].x, before[i].first + 10) << i;
        EXPECT_EQ(doc().elements[i].y, before[i].second + 20) << i;
    }
    EXPECT_EQ(app->editor().history.undoStack.size(), depth + 1);

    QTest::keyClick(platform->mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(doc().elements[i].x, before[i].first) << i;
        EXPECT_EQ(doc().elements[i].y, before[i].second) << i;
    }
}

TEST_F(EditorListsTest, CtrlClickOnTheCanvasThenDeleteKeyRemovesBoth) {
    QWidget& canvas = *platform->widgetFor(canvasView);
    const auto centreOf = [&](int i) {
        const SpriteElement& e = doc().elements[static_cast<std::size_t>(i)];
        return QPoint(static_cast<int>(e.x) + 12, static_cast<int>(e.y) + 12);
    };
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centreOf(3));
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ControlModifier, centreOf(7));
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{3, 7}));
    EXPECT_EQ(list().selectedItems().size(), 2);
    QTest::keyClick(&canvas, Qt::Key_Delete);
    EXPECT_EQ(doc().elements.size(), 18u);
    EXPECT_EQ(list().count(), 18);
}

TEST_F(EditorListsTest, TypingIntoTheFilterNarrowsTheList) {
    auto& filter = *qobject_cast<QLineEdit*>(platform->widgetFor(filterField));
    QTest::mouseClick(&filter, Qt::LeftButton);
    QTest::keyClicks(&filter, "SPRITE1");
    ASSERT_EQ(list().count(), 10);  // sprite10 ... sprite19
    EXPECT_EQ(list().item(0)->text(), " sprite10");
    QTest::keyClick(&filter, Qt::Key_Backspace);
    EXPECT_EQ(list().count(), 20);
}

}  // namespace
}  // namespace vorlim::qt::testing
