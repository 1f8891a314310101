#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.h"
#include "document/layout_text.h"

namespace vorlim::testing {
namespace {

using ViewCommandsTest = AppTest;

Event canvasEvent(ControlEventType type, int x, int y) {
    Event event = FakePlatform::control(canvasView, type);
    event.x = x;
    event.y = y;
    return event;
}

TEST_F(ViewCommandsTest, StartsAtActualSizeWithoutTouchingTheZoom) {
    FakePlatform fresh;
    Application started(fresh);
    ASSERT_TRUE(started.start());
    EXPECT_EQ(fresh.canvasZoom, (Zoom{1, 1}));
    EXPECT_FALSE(std::any_of(fresh.calls.begin(), fresh.calls.end(), [](const std::string& c) {
        return c.starts_with("setCanvasZoom") || c.starts_with("setScrollPosition");
    }));
}

// The menu zooms keep the canvas point at the view's centre (500, 350) where it is.
TEST_F(ViewCommandsTest, ZoomInAndOutSizeEverythingAndKeepTheViewCentre) {
    send(FakePlatform::menu(kCommandZoomIn));
    EXPECT_EQ(fake.canvasZoom, (Zoom{2, 1}));
    EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, 2048, 2048}));
    EXPECT_EQ(fake.at(canvasArea).scrollWidth, 2048);
    EXPECT_EQ(fake.at(canvasArea).scrollHeight, 2048);
    EXPECT_EQ(canvasPixelAt(500, fake.view.scrollX, {2, 1}), 500);
    EXPECT_EQ(canvasPixelAt(350, fake.view.scrollY, {2, 1}), 350);

    send(FakePlatform::menu(kCommandZoomOut));
    send(FakePlatform::menu(kCommandZoomOut));
    EXPECT_EQ(fake.canvasZoom, (Zoom{2, 3}));
    EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, 683, 683}));
    // 683 fits the 1000 x 700 view: nothing to scroll.
    EXPECT_EQ(fake.view.scrollX, 0);
    EXPECT_EQ(fake.view.scrollY, 0);

    send(FakePlatform::menu(kCommandActualSize));
    EXPECT_EQ(fake.canvasZoom, (Zoom{1, 1}));
    EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, 1024, 1024}));
}

TEST_F(ViewCommandsTest, ZoomStopsAtTheEndsAndTheMenuSaysSo) {
    for (int i = 0; i < 20; ++i) send(FakePlatform::menu(kCommandZoomIn));
    EXPECT_EQ(fake.canvasZoom, (Zoom{16, 1}));
    EXPECT_FALSE(fake.menuEnabled[kCommandZoomIn]);
    EXPECT_TRUE(fake.menuEnabled[kCommandZoomOut]);
    for (int i = 0; i < 20; ++i) send(FakePlatform::menu(kCommandZoomOut));
    EXPECT_EQ(fake.canvasZoom, (Zoom{1, 16}));
    EXPECT_TRUE(fake.menuEnabled[kCommandZoomIn]);
    EXPECT_FALSE(fake.menuEnabled[kCommandZoomOut]);
}

// The extent of sprites beyond the canvas is zoomed too, also when set after the zoom.
TEST_F(ViewCommandsTest, TheScrollExtentIsTheDescribedOneTimesTheZoom) {
    addFiles({writePng("wide.png", 100, 20)});
    doc().elements[0].x = 900;
    send(FakePlatform::menu(kCommandCanvas512));
    send(FakePlatform::menu(kCommandZoomOut));
    EXPECT_EQ(fake.at(canvasArea).scrollWidth, 667);  // 1000 x 2/3, rounded up
    EXPECT_EQ(fake.at(canvasArea).scrollHeight, 342);
    send(FakePlatform::menu(kCommandCanvas1024));
    EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, 683, 683}));
    EXPECT_EQ(fake.at(canvasArea).scrollWidth, 683);
}

TEST_F(ViewCommandsTest, FitCanvasShowsTheWholeCanvasFromItsTopLeft) {
    send(FakePlatform::menu(kCommandCanvas4096));
    send(FakePlatform::menu(kCommandZoomIn));
    ASSERT_GT(fake.view.scrollX, 0);
    send(FakePlatform::menu(kCommandFitCanvas));
    EXPECT_EQ(fake.canvasZoom, (Zoom{1, 8}));
    EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, 512, 512}));
    EXPECT_EQ(fake.view.scrollX, 0);
    EXPECT_EQ(fake.view.scrollY, 0);
}

TEST_F(ViewCommandsTest, WheelZoomKeepsTheCanvasPixelUnderThePointer) {
    fake.view.scrollX = 20;
    fake.view.scrollY = 10;
    const int pointerX = 333, pointerY = 222;
    send(canvasEvent(ControlEventType::ZoomIn, pointerX, pointerY));
    EXPECT_EQ(fake.canvasZoom, (Zoom{2, 1}));
    EXPECT_EQ(canvasPixelAt(pointerX, fake.view.scrollX, {2, 1}), 353);
    EXPECT_EQ(canvasPixelAt(pointerY, fake.view.scrollY, {2, 1}), 232);
    send(canvasEvent(ControlEventType::ZoomOut, pointerX, pointerY));
    send(canvasEvent(ControlEventType::ZoomOut, pointerX, pointerY));
    EXPECT_EQ(fake.canvasZoom, (Zoom{2, 3}));
}

// Below 100 % a press 100 canvas pixels inside the corner still grabs the handle.
TEST_F(ViewCommandsTest, APressAtASmallZoomGrabsTheWidenedHandle) {
    addFiles({writePng("big.png", 600, 600)});
    const SpriteElement sprite = doc().elements[0];
    for (int i = 0; i < 4; ++i) send(FakePlatform::menu(kCommandZoomOut));  // 1/4: reach 48
    const int x = static_cast<int>(sprite.x) + 40, y = static_cast<int>(sprite.y) + 40;
    send(canvasEvent(ControlEventType::LeftButtonDown, x, y));
    EXPECT_EQ(app.editor().drag.isResizing, 1);
    EXPECT_EQ(app.editor().drag.resizeHandle, 1);
}

TEST_F(ViewCommandsTest, NudgesArriveAsCanvasEventsAndAMenuCommandCompletesAHeldOne) {
    addFiles({writePng("a.png", 40, 40)});
    const float x = doc().elements[0].x;
    const std::size_t depth = undoDepth();
    send(canvasEvent(ControlEventType::Nudge, 16, 0));
    send(canvasEvent(ControlEventType::Nudge, 16, 0));
    EXPECT_EQ(doc().elements[0].x, x + 32);
    EXPECT_EQ(fake.at(xField).text, std::to_string(static_cast<int>(x) + 32));
    EXPECT_EQ(undoDepth(), depth);
    // Ctrl+Z before the key is let go: the nudge is recorded, then undone.
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(doc().elements[0].x, x);
    EXPECT_EQ(app.editor().history.redoStack.size(), 1u);
    send(canvasEvent(ControlEventType::NudgeEnd, 0, 0));
    EXPECT_EQ(app.editor().history.redoStack.size(), 1u);
}

}  // namespace
}  // namespace vorlim::testing
