#include <gtest/gtest.h>

#include "app_fixture.h"
#include "canvas/canvas_render.h"

namespace vorlim::testing {
namespace {

using EventLoopTest = AppTest;

TEST_F(EventLoopTest, DeleteKeepsASharedImageUntilItsLastSprite) {
    const std::string shared = writePng("shared.png", 32, 32);
    addFiles({shared, shared});
    ASSERT_EQ(doc().elements.size(), 2u);

    send(FakePlatform::click(deleteButton));
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(doc().imageCache.count(shared), 1u);

    send(fake.userHighlights(0));
    send(FakePlatform::click(deleteButton));
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_EQ(doc().imageCache.count(shared), 0u);
}

TEST_F(EventLoopTest, DeleteRefreshesInOrderAndUndoBringsTheSpriteBack) {
    addFiles({writePng("a.png", 10, 10), writePng("b.png", 12, 12)});
    const std::size_t depth = undoDepth();
    fake.calls.clear();
    send(FakePlatform::click(deleteButton));

    EXPECT_EQ(doc().selectedIndex, -1);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a"}));
    EXPECT_EQ(fake.at(spriteList).highlighted, -1);
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_FALSE(fake.at(deleteButton).enabled);
    EXPECT_EQ(undoDepth(), depth + 1);

    auto position = [&](const std::string& call) {
        return std::find(fake.calls.begin(), fake.calls.end(), call) - fake.calls.begin();
    };
    EXPECT_LT(position("clearRows 3"), position("setVisible 7 0"));
    EXPECT_LT(position("setVisible 7 0"), position("presentCanvas 2"));
    EXPECT_LT(position("presentCanvas 2"), position("setMenuEnabled 9 1"));

    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a", " b"}));
}

TEST_F(EventLoopTest, DeleteWithoutSelectionDoesNothing) {
    addFiles({writePng("a.png", 10, 10)});
    send(fake.userHighlights(-1));
    doc().selectedIndex = -1;
    const std::size_t depth = undoDepth();
    send(FakePlatform::click(deleteButton));
    doc().selectedIndex = 5;
    send(FakePlatform::click(deleteButton));
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(EventLoopTest, GridToggleFlipsCheckAndRedrawsWithoutSnapshot) {
    const std::size_t depth = undoDepth();
    send(FakePlatform::menu(kCommandGrid));
    EXPECT_EQ(doc().gridEnabled, 0);
    EXPECT_FALSE(fake.menuChecked[kCommandGrid]);
    EXPECT_EQ(fake.shownPicture->pixel(16, 1), kCanvasBackground);
    send(FakePlatform::menu(kCommandGrid));
    EXPECT_EQ(doc().gridEnabled, 1);
    EXPECT_TRUE(fake.menuChecked[kCommandGrid]);
    EXPECT_EQ(fake.shownPicture->pixel(16, 1), kGridColour);
    EXPECT_EQ(fake.presentations.size(), 3u);
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(EventLoopTest, CanvasSizeCommandsResizeAndMoveTheCheck) {
    const std::pair<int, int> commands[] = {{kCommandCanvas512, 512},
                                            {kCommandCanvas4096, 4096},
                                            {kCommandCanvas2048, 2048},
                                            {kCommandCanvas1024, 1024}};
    for (const auto& [command, side] : commands) {
        send(FakePlatform::menu(command));
        EXPECT_EQ(doc().canvasWidth, side);
        EXPECT_EQ(fake.at(canvasView).geometry, (PixelRect{0, 0, side, side}));
        EXPECT_EQ(fake.shownPicture->width, side);
        for (int c = kCommandCanvas512; c <= kCommandCanvas4096; ++c) {
            EXPECT_EQ(fake.menuChecked[c], c == command) << side;
        }
    }
}

TEST_F(EventLoopTest, LayoutButtonConfirmsEvenWhenEmpty) {
    send(FakePlatform::click(layoutButton));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Info");
    EXPECT_EQ(fake.messages[0].text, "Layout automatically arranged.");
    EXPECT_EQ(fake.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(undoDepth(), 1u);

    addFiles({writePng("a.png", 10, 10)});
    doc().elements[0].x = 300;
    send(FakePlatform::click(layoutButton));
    EXPECT_EQ(doc().elements[0].x, 0.0f);
    EXPECT_EQ(fake.messages.size(), 2u);
}

TEST_F(EventLoopTest, EventsOfContainersAndUnknownSourcesChangeNothing) {
    addFiles({writePng("a.png", 10, 10)});
    fake.calls.clear();
    const std::size_t depth = undoDepth();
    for (int id : {int(sidePanel), int(canvasArea), int(propertyFrame), 42, int(kNoControl)}) {
        for (ControlEventType type :
             {ControlEventType::Click, ControlEventType::Changed, ControlEventType::LostFocus}) {
            EXPECT_TRUE(send(FakePlatform::control(id, type)));
        }
    }
    EXPECT_TRUE(send(FakePlatform::menu(4)));
    EXPECT_TRUE(send(FakePlatform::menu(99)));
    Event other;
    other.kind = EventKind::Other;
    EXPECT_TRUE(send(other));
    EXPECT_TRUE(send(FakePlatform::control(canvasView, ControlEventType::Other)));
    EXPECT_TRUE(send(FakePlatform::control(spriteList, ControlEventType::Click)));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(EventLoopTest, ShortcutCommandsUndoAndRedo) {
    addFiles({writePng("a.png", 10, 10)});
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_TRUE(fake.menuEnabled[kCommandRedo]);
    EXPECT_FALSE(fake.menuEnabled[kCommandUndo]);
    send(FakePlatform::menu(kCommandRedo));
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_FALSE(fake.menuEnabled[kCommandRedo]);
}

TEST_F(EventLoopTest, CanvasDragMovesTheSpriteAndRecordsOneSnapshot) {
    addFiles({writePng("a.png", 40, 40)});
    const std::size_t depth = undoDepth();
    Event e = FakePlatform::control(canvasView, ControlEventType::LeftButtonDown);
    e.x = 20;
    e.y = 20;
    send(e);
    e.type = ControlEventType::MouseMove;
    e.x = 70;
    e.y = 45;
    send(e);
    EXPECT_EQ(fake.at(xField).text, "50");
    EXPECT_EQ(fake.at(yField).text, "25");
    EXPECT_EQ(undoDepth(), depth);
    e.type = ControlEventType::LeftButtonUp;
    send(e);
    EXPECT_EQ(doc().elements[0].x, 50.0f);
    EXPECT_EQ(undoDepth(), depth + 1);

    // Only changed regions were presented; together they must give the full picture.
    Image expected = *Image::create(doc().canvasWidth, doc().canvasHeight);
    paintCanvas(doc(), expected, boundsOf(expected));
    EXPECT_EQ(fake.shownPicture->pixels, expected.pixels);
}

}  // namespace
}  // namespace vorlim::testing
