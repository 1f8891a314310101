#include <gtest/gtest.h>

#include "app_fixture.h"
#include "canvas/canvas_render.h"
#include "canvas/canvas_selection.h"

namespace vorlim::testing {
namespace {

class LongListTest : public AppTest {
  protected:
    // Sprites "hero", "Hero_run", "tree", "rock", 10 pixels each, in a row.
    void SetUp() override {
        AppTest::SetUp();
        addFiles({writePng("hero.png", 10, 10), writePng("Hero_run.png", 10, 10),
                  writePng("tree.png", 10, 10), writePng("rock.png", 10, 10)});
    }
    Event canvasPress(int x, int y, bool ctrl) {
        Event press = FakePlatform::control(canvasView, ControlEventType::LeftButtonDown);
        press.x = x;
        press.y = y;
        press.addModifier = ctrl;
        return press;
    }
    Event canvasAt(ControlEventType type, int x, int y) {
        Event event = FakePlatform::control(canvasView, type);
        event.x = x;
        event.y = y;
        return event;
    }
};

TEST_F(LongListTest, FilterShowsMatchingNamesAsTypedInEitherCase) {
    send(FakePlatform::menu(kCommandFindSprite));
    send(fake.userTypes(filterField, "hero"));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" hero", " Hero_run"}));
    // Rows keep their sprite: choosing the second row selects sprite 1.
    send(fake.userHighlights(1));
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(fake.at(nameField).text, "Hero_run");
    send(fake.userTypes(filterField, "zzz"));
    EXPECT_TRUE(rowTexts().empty());
    send(fake.userTypes(filterField, ""));
    EXPECT_EQ(rowTexts().size(), 4u);
    EXPECT_EQ(fake.at(spriteList).highlighted, 1);
}

// Hidden, the filter leaves the list its place; Find Sprite shows it above the list, which moves
// down; Escape, New and Open hide it again and empty it.
TEST_F(LongListTest, FindSpriteShowsTheFilterAndEscapeNewAndOpenHideIt) {
    const PixelRect listAlone{5, 40, 200, 378};
    EXPECT_FALSE(fake.at(filterField).visible);
    EXPECT_EQ(fake.at(spriteList).geometry, listAlone);
    send(FakePlatform::menu(kCommandFindSprite));
    EXPECT_TRUE(fake.at(filterField).visible);
    EXPECT_EQ(fake.focused, filterField);
    EXPECT_EQ(fake.at(filterField).geometry, (PixelRect{5, 40, 200, 25}));
    EXPECT_EQ(fake.at(spriteList).geometry, (PixelRect{5, 70, 200, 348}));
    // A resize keeps the list under the filter.
    fake.size = {1000, 600};
    Event resized;
    resized.kind = EventKind::WindowSize;
    send(resized);
    EXPECT_EQ(fake.at(spriteList).geometry, (PixelRect{5, 70, 200, 180}));
    fake.size = {1280, 768};
    send(resized);

    send(fake.userTypes(filterField, "tree"));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" tree"}));
    send(FakePlatform::control(filterField, ControlEventType::Escape));
    EXPECT_FALSE(fake.at(filterField).visible);
    EXPECT_EQ(fake.at(filterField).text, "");
    EXPECT_EQ(rowTexts().size(), 4u);
    EXPECT_EQ(fake.at(spriteList).geometry, listAlone);

    const auto hiddenBy = [&](const Event& event) {
        send(FakePlatform::menu(kCommandFindSprite));
        send(fake.userTypes(filterField, "rock"));
        send(event);
        return !fake.at(filterField).visible && fake.at(filterField).text.empty() &&
               fake.at(spriteList).geometry == listAlone;
    };
    fake.saveAnswers.push_back(pathOf("four.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.openAnswers.push_back(pathOf("four.layout"));
    EXPECT_TRUE(hiddenBy(FakePlatform::menu(kCommandOpen)));
    EXPECT_EQ(rowTexts().size(), 4u);
    fake.yesNoAnswers.push_back(true);
    EXPECT_TRUE(hiddenBy(FakePlatform::menu(kCommandNew)));
}

// Typing a name that the filter no longer matches renames the sprite by the whole text: it stays
// listed and selected until the filter changes, and its frames follow it.
TEST_F(LongListTest, RenamingWithTheFilterOnTakesTheWholeName) {
    send(FakePlatform::menu(kCommandFindSprite));
    send(fake.userTypes(filterField, "rock"));
    send(fake.userHighlights(0));
    ASSERT_EQ(doc().selectedIndex, 3);
    for (const char* typed : {"s", "st", "sto", "ston", "stone_a"}) {
        send(fake.userTypes(nameField, typed));
    }
    send(fake.userLeaves(nameField));
    EXPECT_EQ(doc().elements[3].name, "stone_a");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" stone_a"}));
    EXPECT_EQ(fake.at(spriteList).highlighted, 0);
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(doc().elements[3].name, "rock");
    send(FakePlatform::menu(kCommandRedo));
    EXPECT_EQ(doc().elements[3].name, "stone_a");
    // The filter changed: it lists by names again.
    send(fake.userTypes(filterField, "roc"));
    EXPECT_TRUE(rowTexts().empty());
}

TEST_F(LongListTest, SeveralRowsSelectHidesThePanelAndDeleteRemovesThemAsOneStep) {
    const std::size_t depth = undoDepth();
    send(fake.userSelectsRows({0, 2, 3}));
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{0, 2, 3}));
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_TRUE(fake.at(deleteButton).enabled);

    send(FakePlatform::click(deleteButton));
    ASSERT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(doc().elements[0].name, "Hero_run");
    EXPECT_FALSE(doc().imageCache.contains(pathOf("tree.png")));
    EXPECT_EQ(undoDepth(), depth + 1);
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(doc().elements.size(), 4u);
}

TEST_F(LongListTest, CtrlClickOnTheCanvasSelectsSeveralThatMoveAndNudgeTogether) {
    // Rows: hero at 0, Hero_run at 10, tree at 20, rock at 30 (all 10 pixels).
    send(canvasPress(5, 5, false));
    send(canvasAt(ControlEventType::LeftButtonUp, 5, 5));
    send(canvasPress(25, 5, true));
    send(canvasAt(ControlEventType::LeftButtonUp, 25, 5));
    EXPECT_EQ(selectedIndices(doc()), (std::vector<int>{0, 2}));
    EXPECT_EQ(fake.at(spriteList).selectedRows, (std::vector<int>{0, 2}));

    const std::size_t depth = undoDepth();
    send(canvasPress(25, 5, false));
    send(canvasAt(ControlEventType::MouseMove, 35, 105));
    send(canvasAt(ControlEventType::LeftButtonUp, 35, 105));
    EXPECT_EQ(doc().elements[0].x, 10.0f);
    EXPECT_EQ(doc().elements[0].y, 100.0f);
    EXPECT_EQ(doc().elements[2].x, 30.0f);
    EXPECT_EQ(doc().elements[1].y, 0.0f);
    EXPECT_EQ(undoDepth(), depth + 1);

    Event nudge = FakePlatform::control(canvasView, ControlEventType::Nudge);
    nudge.x = 16;
    send(nudge);
    send(nudge);
    send(FakePlatform::control(canvasView, ControlEventType::NudgeEnd));
    EXPECT_EQ(doc().elements[0].x, 42.0f);
    EXPECT_EQ(doc().elements[2].x, 62.0f);
    EXPECT_EQ(undoDepth(), depth + 2);

    send(FakePlatform::control(canvasView, ControlEventType::DeleteKey));
    EXPECT_EQ(doc().elements.size(), 2u);
    send(FakePlatform::menu(kCommandUndo));
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(doc().elements[0].x, 10.0f);
    EXPECT_EQ(doc().elements[2].x, 30.0f);
}

// A drag's steps paint only what the view shows; the release paints the rest.
TEST_F(LongListTest, AGroupDragPaintsTheViewAtEachStepAndTheRestAtTheRelease) {
    doc().elements[3].x = 1500;  // rock, beyond the 1000 x 700 view, on a 2048 canvas
    send(FakePlatform::menu(kCommandCanvas2048));
    send(fake.userSelectsRows({0, 3}));
    send(canvasPress(5, 5, false));
    send(canvasAt(ControlEventType::MouseMove, 25, 5));
    Image whole = *Image::create(2048, 2048);
    paintCanvas(doc(), whole, boundsOf(whole));
    ASSERT_TRUE(fake.shownPicture.has_value());
    EXPECT_EQ(fake.shownPicture->pixel(22, 5), whole.pixel(22, 5));  // hero, moved, in view
    EXPECT_FALSE(fake.shownPicture->pixel(1525, 5) == whole.pixel(1525, 5));  // rock, not yet
    send(canvasAt(ControlEventType::LeftButtonUp, 25, 5));
    paintCanvas(doc(), whole, boundsOf(whole));
    EXPECT_EQ(fake.shownPicture->pixels, whole.pixels);
}

TEST_F(LongListTest, ChoosingASpriteOutOfViewScrollsTheCanvasToIt) {
    send(FakePlatform::menu(kCommandCanvas4096));
    doc().elements[3].x = 3000;
    doc().elements[3].y = 2000;
    fake.calls.clear();
    send(fake.userHighlights(0));  // in view: no scrolling
    for (const std::string& call : fake.calls) EXPECT_NE(call.rfind("setScrollPosition", 0), 0u);
    send(fake.userHighlights(3));
    EXPECT_EQ(fake.view.scrollX, 3005 - fake.view.viewWidth / 2);
    EXPECT_EQ(fake.view.scrollY, 2005 - fake.view.viewHeight / 2);
}

TEST_F(LongListTest, TheSplitterWidensTheSidePanelWithinBoundsAndTheWidthIsKept) {
    const auto dragTo = [&](int x) {
        Event move = FakePlatform::control(sideSplitter, ControlEventType::MouseMove);
        move.x = x;
        send(move);
    };
    send(FakePlatform::control(sideSplitter, ControlEventType::LeftButtonDown));
    dragTo(325);  // the panel is 320 wide
    EXPECT_EQ(fake.at(sidePanel).geometry, (PixelRect{5, 5, 320, 758}));
    EXPECT_EQ(fake.at(spriteList).geometry, (PixelRect{5, 40, 305, 378}));
    EXPECT_EQ(fake.at(filterField).geometry, (PixelRect{5, 40, 305, 25}));
    EXPECT_EQ(fake.at(sideSplitter).geometry, (PixelRect{325, 5, 5, 758}));
    EXPECT_EQ(fake.at(canvasArea).geometry, (PixelRect{330, 5, 940, 738}));
    EXPECT_EQ(fake.at(propertyFrame).geometry, (PixelRect{5, 423, 200, 300}));
    dragTo(10);  // never narrower than at start
    EXPECT_EQ(fake.at(sidePanel).geometry.width, 215);
    dragTo(5000);  // at most half the window
    EXPECT_EQ(fake.at(sidePanel).geometry.width, 640);
    dragTo(405);
    Event release = FakePlatform::control(sideSplitter, ControlEventType::LeftButtonUp);
    send(release);

    // A window resize keeps the width; so does the next run.
    fake.size = {1000, 600};
    Event resized;
    resized.kind = EventKind::WindowSize;
    send(resized);
    EXPECT_EQ(fake.at(sidePanel).geometry, (PixelRect{5, 5, 400, 590}));
    FakePlatform restarted;
    restarted.storedSettings = fake.storedSettings;
    Application again(restarted);
    ASSERT_TRUE(again.start());
    EXPECT_EQ(restarted.at(sidePanel).geometry, (PixelRect{5, 5, 400, 758}));

    // A kept width that makes no sense is bounded like a drag.
    const std::pair<const char*, int> odd[] = {{"99999", 640}, {"-3", 215}, {"wide", 215}};
    for (const auto& [kept, width] : odd) {
        FakePlatform oddFake;
        oddFake.storedSettings.setValue("window/sidePanelWidth", kept);
        Application oddApp(oddFake);
        ASSERT_TRUE(oddApp.start());
        EXPECT_EQ(oddFake.at(sidePanel).geometry.width, width) << kept;
    }
}

}  // namespace
}  // namespace vorlim::testing
