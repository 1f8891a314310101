#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QNativeGestureEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "app/application.h"
#include "app/qt/canvas_widget.h"
#include "canvas/canvas_render.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// Zoom, pan and nudging on the real editor window, with real key, wheel and mouse events.
class CanvasZoomTest : public RealWindowTest {
  protected:
    // A sprite from a PNG written by Qt; autoArrange puts it at the top-left and selects it.
    void addSprite(int width, int height, QColor colour) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(QString("sprite%1.png").arg(++sprites));
        ASSERT_TRUE(image.save(path, "PNG"));
        app->handleDrop({path.toStdString()});
    }

    SpriteElement& selected() { return doc().elements.at(doc().selectedIndex); }
    CanvasWidget& canvas() { return *qobject_cast<CanvasWidget*>(platform->widgetFor(canvasView)); }
    QScrollArea& area() { return *qobject_cast<QScrollArea*>(platform->widgetFor(canvasArea)); }
    QWidget& viewport() { return *area().viewport(); }
    QWidget& nameEdit() { return *platform->widgetFor(nameField); }
    QPoint scroll() {
        return {area().horizontalScrollBar()->value(), area().verticalScrollBar()->value()};
    }

    // The canvas pixel under a point of the view, by the widget's own placement.
    QPoint canvasPixelUnder(QPoint inView) {
        const QPoint local = canvas().mapFrom(&viewport(), inView);
        const Zoom zoom = canvas().zoom();
        return {canvasPixelAt(local.x(), 0, zoom), canvasPixelAt(local.y(), 0, zoom)};
    }

    // Where on the canvas widget the centre of the selected sprite shows.
    QPoint selectedCentreOnScreen() {
        const Zoom zoom = canvas().zoom();
        return {viewPixelOf(static_cast<int>(selected().x + selected().width / 2), 0, zoom),
                viewPixelOf(static_cast<int>(selected().y + selected().height / 2), 0, zoom)};
    }

    void wheel(QPoint inView, int angle, Qt::KeyboardModifiers modifiers) {
        const QPointF local = canvas().mapFrom(&viewport(), inView);
        QWheelEvent event(local, canvas().mapToGlobal(local), {}, {0, angle}, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas(), &event);
    }

    // Points in the window, fixed at the press: the canvas moves under them while the view pans.
    void drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from, QPoint by) {
        QWindow* window = windowOf(canvas());
        const QPoint start = inWindow(canvas(), from);
        QTest::mousePress(window, button, modifiers, start);
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, start + by * step / 4);
        QTest::mouseRelease(window, button, modifiers, start + by);
    }

    void zoomTo(int command, int times = 1) {
        for (int i = 0; i < times; ++i) platform->menuAction(command)->trigger();
    }

    void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool press,
             bool repeat) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, QString(),
                        repeat);
        QApplication::sendEvent(&target, &event);
    }

    int sprites = 0;
};

TEST_F(CanvasZoomTest, CtrlWheelKeepsThePointUnderThePointer) {
    platform->menuAction(kCommandCanvas4096)->trigger();
    // Far enough in that no zoom below has to clamp the scroll position.
    area().horizontalScrollBar()->setValue(1200);
    area().verticalScrollBar()->setValue(1000);
    const QPoint pointer(401, 257);
    const QPoint before = canvasPixelUnder(pointer);
    const struct {
        int angle;
        Zoom zoom;
    } steps[] = {{120, {2, 1}}, {120, {3, 1}}, {-240, {1, 1}}, {-120, {2, 3}}, {-240, {1, 3}}};
    for (const auto& step : steps) {
        wheel(pointer, step.angle, Qt::ControlModifier);
        ASSERT_EQ(canvas().zoom(), step.zoom);
        // Below 100 % a screen pixel spans several canvas pixels: within one screen pixel.
        const int slack = step.zoom.reduces() ? step.zoom.denominator : 0;
        const QPoint after = canvasPixelUnder(pointer);
        EXPECT_LE(std::abs(after.x() - before.x()), slack) << step.zoom.numerator;
        EXPECT_LE(std::abs(after.y() - before.y()), slack) << step.zoom.numerator;
    }
    // The pointer reports that same canvas pixel to the editor.
    QTest::mouseMove(windowOf(canvas()),
                     inWindow(canvas(), canvas().mapFrom(&viewport(), pointer)));
    EXPECT_EQ(app->editor().drag.mouseX, static_cast<float>(canvasPixelUnder(pointer).x()));
    EXPECT_EQ(app->editor().drag.mouseY, static_cast<float>(canvasPixelUnder(pointer).y()));
}

TEST_F(CanvasZoomTest, APinchZoomsLikeTheWheel) {
    const QPointF at(100, 100);
    const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
    QNativeGestureEvent begin(Qt::BeginNativeGesture, pad, 2, at, at, canvas().mapToGlobal(at), 0,
                              {});
    QNativeGestureEvent spread(Qt::ZoomNativeGesture, pad, 2, at, at, canvas().mapToGlobal(at), 0.3,
                               {});
    QApplication::sendEvent(&canvas(), &begin);
    QApplication::sendEvent(&canvas(), &spread);
    EXPECT_EQ(canvas().zoom(), (Zoom{2, 1}));
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, pad, 2, at, at, canvas().mapToGlobal(at), -0.6,
                              {});
    QApplication::sendEvent(&canvas(), &pinch);
    EXPECT_EQ(canvas().zoom(), (Zoom{2, 3}));
}

TEST_F(CanvasZoomTest, ADragMovesTheSpriteByTheCanvasDistanceAtEveryZoom) {
    addSprite(60, 40, Qt::red);
    const struct {
        int command;
        int times;
        QPoint screen;
        QPoint canvas;
    } cases[] = {{kCommandZoomOut, 2, {30, 20}, {60, 40}}, {kCommandZoomIn, 3, {40, 20}, {10, 5}}};
    for (const auto& c : cases) {
        zoomTo(kCommandActualSize);
        zoomTo(c.command, c.times);
        platform->setScrollPosition(canvasArea, 0, 0);
        const SpriteElement start = selected();
        const std::size_t snapshots = app->editor().history.undoStack.size();
        drag(Qt::LeftButton, {}, selectedCentreOnScreen(), c.screen);
        EXPECT_EQ(selected().x, start.x + static_cast<float>(c.canvas.x()));
        EXPECT_EQ(selected().y, start.y + static_cast<float>(c.canvas.y()));
        EXPECT_EQ(app->editor().history.undoStack.size(), snapshots + 1);
    }
}

TEST_F(CanvasZoomTest, ArrowKeysNudgeAndEachPressUndoesOnItsOwn) {
    addSprite(60, 40, Qt::red);
    zoomTo(kCommandZoomIn);
    platform->setScrollPosition(canvasArea, 0, 0);
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, selectedCentreOnScreen());
    ASSERT_TRUE(canvas().hasFocus());
    const SpriteElement start = selected();
    const std::size_t snapshots = app->editor().history.undoStack.size();

    QTest::keyClick(&canvas(), Qt::Key_Right);
    // One press held down: the press, two auto-repeats, the release.
    key(canvas(), Qt::Key_Down, Qt::ShiftModifier, true, false);
    for (int i = 0; i < 2; ++i) {
        key(canvas(), Qt::Key_Down, Qt::ShiftModifier, false, true);
        key(canvas(), Qt::Key_Down, Qt::ShiftModifier, true, true);
    }
    key(canvas(), Qt::Key_Down, Qt::ShiftModifier, false, false);
    QTest::keyClick(&canvas(), Qt::Key_Left, Qt::ShiftModifier);

    EXPECT_EQ(selected().x, start.x + 1 - 16);
    EXPECT_EQ(selected().y, start.y + 48);
    EXPECT_EQ(platform->text(xField), std::to_string(static_cast<int>(start.x) - 15));
    ASSERT_EQ(app->editor().history.undoStack.size(), snapshots + 3);

    const std::size_t index = static_cast<std::size_t>(doc().selectedIndex);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).x, start.x + 1);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).y, start.y);
    QTest::keyClick(&canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements.at(index).x, start.x);
}

// The release then goes elsewhere; the press is recorded when the canvas loses the keyboard.
TEST_F(CanvasZoomTest, ANudgeHeldWhileTheFocusLeavesIsRecorded) {
    addSprite(60, 40, Qt::red);
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, selectedCentreOnScreen());
    const float x = selected().x;
    const std::size_t snapshots = app->editor().history.undoStack.size();
    key(canvas(), Qt::Key_Right, {}, true, false);
    EXPECT_EQ(app->editor().history.undoStack.size(), snapshots);
    QTest::mouseClick(&nameEdit(), Qt::LeftButton);
    EXPECT_EQ(selected().x, x + 1);
    EXPECT_EQ(app->editor().history.undoStack.size(), snapshots + 1);
}

TEST_F(CanvasZoomTest, ArrowKeysInAFieldMoveTheTextCursorOnly) {
    addSprite(60, 40, Qt::red);
    QTest::mouseClick(&nameEdit(), Qt::LeftButton);
    ASSERT_TRUE(nameEdit().hasFocus());
    auto& edit = *qobject_cast<QLineEdit*>(&nameEdit());
    edit.setCursorPosition(3);
    const SpriteElement start = selected();
    QTest::keyClick(&edit, Qt::Key_Left);
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(selected().x, start.x);
}

TEST_F(CanvasZoomTest, ZoomShortcutsWorkFromAField) {
    addSprite(60, 40, Qt::red);
    QTest::mouseClick(&nameEdit(), Qt::LeftButton);
    const std::string name = platform->text(nameField);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Zoom zoom;
    } presses[] = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, {2, 1}},
        {Qt::Key_Equal, Qt::ControlModifier, {3, 1}},
        {Qt::Key_Minus, Qt::ControlModifier, {2, 1}},
        {Qt::Key_0, Qt::ControlModifier, {1, 1}},
        {Qt::Key_9, Qt::ControlModifier, {2, 3}},  // 1024 does not fit the view at 100 %
    };
    for (const auto& press : presses) {
        QTest::keyClick(&nameEdit(), press.key, press.modifiers);
        EXPECT_EQ(canvas().zoom(), press.zoom);
    }
    EXPECT_EQ(platform->text(nameField), name);
    EXPECT_TRUE(nameEdit().hasFocus());
}

TEST_F(CanvasZoomTest, FitCanvasShowsAllOfTheLargestCanvas) {
    platform->menuAction(kCommandCanvas4096)->trigger();
    QTest::keyClick(platform->mainWindow(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_TRUE(canvas().zoom().reduces());
    EXPECT_LE(canvas().width(), viewport().width());
    EXPECT_LE(canvas().height(), viewport().height());
    EXPECT_EQ(scroll(), QPoint(0, 0));
    // One step up no longer fits.
    zoomTo(kCommandZoomIn);
    EXPECT_TRUE(canvas().width() > viewport().width() || canvas().height() > viewport().height());
}

TEST_F(CanvasZoomTest, MiddleDragSpaceDragAndShiftWheelPanTheView) {
    addSprite(60, 40, Qt::red);
    zoomTo(kCommandZoomIn, 2);
    area().horizontalScrollBar()->setValue(500);
    area().verticalScrollBar()->setValue(500);
    const SpriteElement start = doc().elements.at(0);
    const std::size_t snapshots = app->editor().history.undoStack.size();

    drag(Qt::MiddleButton, {}, {800, 800}, {-40, -30});
    EXPECT_EQ(scroll(), QPoint(540, 530));

    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, {900, 900});  // empty canvas: the focus
    ASSERT_TRUE(canvas().hasFocus());
    key(canvas(), Qt::Key_Space, {}, true, false);
    drag(Qt::LeftButton, {}, {900, 900}, {30, 20});
    key(canvas(), Qt::Key_Space, {}, false, false);
    EXPECT_EQ(scroll(), QPoint(510, 510));

    const int step = area().horizontalScrollBar()->singleStep() * QApplication::wheelScrollLines();
    wheel({100, 100}, -120, Qt::ShiftModifier);
    EXPECT_EQ(scroll(), QPoint(510 + step, 510));

    EXPECT_EQ(doc().elements.at(0).x, start.x);
    EXPECT_EQ(app->editor().history.undoStack.size(), snapshots);
}

// A sprite far beyond the canvas (a hand-edited layout, say) makes a huge zoomed extent.
TEST_F(CanvasZoomTest, AHugeExtentAtTheLargestZoomStaysUsable) {
    addSprite(60, 40, Qt::red);
    doc().elements[0].x = 5.0e8f;
    platform->menuAction(kCommandCanvas4096)->trigger();
    zoomTo(kCommandZoomIn, 5);
    ASSERT_EQ(canvas().zoom(), (Zoom{16, 1}));
    zoomTo(kCommandFitCanvas);
    EXPECT_TRUE(canvas().zoom().reduces());
    EXPECT_EQ(scroll(), QPoint(0, 0));
    QTest::mouseMove(windowOf(canvas()), inWindow(canvas(), {100, 100}));
    EXPECT_EQ(app->editor().drag.mouseX,
              static_cast<float>(canvasPixelAt(100, 0, canvas().zoom())));
}

// What the canvas shows, read back from its painting, against the canvas picture.
TEST_F(CanvasZoomTest, TheShownPictureIsTheCanvasPictureScaled) {
    addSprite(60, 40, Qt::red);
    addSprite(30, 70, QColor(0, 0, 255, 128));
    Image picture;
    paintCanvas(doc(), picture, {0, 0, 1024, 1024});
    auto canvasPixel = [&](int x, int y) {
        const std::uint8_t* p = picture.row(y) + std::size_t(x) * 4;
        return qRgb(p[0], p[1], p[2]);
    };

    const QImage actual = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(actual.size(), QSize(1024, 1024));
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(actual.pixel(x, y), canvasPixel(x, y)) << x << "," << y;
    }

    zoomTo(kCommandZoomIn, 3);  // 400 %
    platform->setScrollPosition(canvasArea, 0, 0);
    const QImage magnified = canvas().grab(QRect(0, 0, 400, 400)).toImage();
    for (int y = 0; y < 400; y += 3) {
        for (int x = 0; x < 400; x += 3) {
            ASSERT_EQ(magnified.pixel(x, y), canvasPixel(x / 4, y / 4)) << x << "," << y;
        }
    }

    zoomTo(kCommandActualSize);
    zoomTo(kCommandZoomOut, 2);  // 50 %
    platform->setScrollPosition(canvasArea, 0, 0);
    auto expectHalved = [&] {
        const QImage reduced = canvas().grab(QRect(0, 0, 100, 100)).toImage();
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const QRgb p = canvasPixel(2 * x + k % 2, 2 * y + k / 2);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
                ASSERT_EQ(reduced.pixel(x, y),
                          qRgb((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4))
                    << x << "," << y;
            }
        }
    };
    expectHalved();
    // A change after the reduced tiles were made mends them.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, {5, 5});
    const float before = selected().x;
    QTest::keyClick(&canvas(), Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(selected().x, before + 16);
    paintCanvas(doc(), picture, {0, 0, 1024, 1024});
    expectHalved();
}

}  // namespace
}  // namespace vorlim::qt::testing
