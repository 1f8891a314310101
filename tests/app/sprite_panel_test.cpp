#include <gtest/gtest.h>

#include "app_fixture.h"
#include "document/undo.h"

namespace vorlim::testing {
namespace {

// Two sprites, the second (from b.png) selected after the import.
class SpritePanelTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        addFiles({writePng("a.png", 40, 30), writePng("b.png", 20, 10)});
        ASSERT_EQ(doc().elements.size(), 2u);
        fake.calls.clear();
        fake.presentations.clear();
    }
    SpriteElement& selected() { return doc().elements[1]; }
};

TEST_F(SpritePanelTest, ImportSelectsTheLastSpriteAndFillsTheFrame) {
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a", " b"}));
    EXPECT_EQ(fake.at(spriteList).highlighted, 1);
    EXPECT_EQ(fake.at(spriteList).rows[0].itemData, 0);
    EXPECT_EQ(fake.at(spriteList).rows[1].itemData, 1);
    EXPECT_TRUE(fake.at(propertyFrame).visible);
    EXPECT_TRUE(fake.at(deleteButton).enabled);
    EXPECT_EQ(fake.at(nameField).text, "b");
    EXPECT_EQ(fake.at(xField).text, "40");
    EXPECT_EQ(fake.at(yField).text, "0");
    EXPECT_EQ(fake.at(widthField).text, "20");
    EXPECT_EQ(fake.at(heightField).text, "10");
    EXPECT_TRUE(fake.at(lockAspectBox).checked);
}

TEST_F(SpritePanelTest, RowsCarryThumbnailsStretchedToTheIconSize) {
    for (const FakePlatform::Row& row : fake.at(spriteList).rows) {
        ASSERT_TRUE(row.icon.has_value()) << row.text;
        EXPECT_EQ(row.icon->width, 16);
        EXPECT_EQ(row.icon->height, 16);
        EXPECT_EQ(row.icon->pixel(8, 8), (Rgba8{10, 20, 30, 255}));
    }
    fake.iconSide = 24;
    send(fake.userTypes(nameField, "bb"));
    EXPECT_EQ(fake.at(spriteList).rows[0].icon->width, 24);
}

TEST_F(SpritePanelTest, RowWithoutCacheEntryHasNoIcon) {
    doc().elements[0].sourcePath = pathOf("missing.png");
    send(fake.userTypes(nameField, "b2"));
    EXPECT_FALSE(fake.at(spriteList).rows[0].icon.has_value());
    EXPECT_TRUE(fake.at(spriteList).rows[1].icon.has_value());
}

TEST_F(SpritePanelTest, TypingIntoXMovesLiveAndLeavingRecordsOneSnapshot) {
    const std::size_t depth = undoDepth();
    const float before = selected().x;
    send(fake.userTypes(xField, "1"));
    EXPECT_EQ(selected().x, 1.0f);
    send(fake.userTypes(xField, "12"));
    EXPECT_EQ(selected().x, 12.0f);
    EXPECT_EQ(fake.presentations.size(), 2u);
    EXPECT_EQ(undoDepth(), depth);
    send(fake.userLeaves(xField));
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(fake.at(xField).text, "12");

    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(doc().elements[1].x, before);
}

TEST_F(SpritePanelTest, FieldsWriteTheirValues) {
    struct Case {
        int field;
        std::string text;
        float SpriteElement::*member;
        float value;
    };
    const Case cases[] = {
        {xField, "007", &SpriteElement::x, 7.0f},
        {yField, "250", &SpriteElement::y, 250.0f},
        {widthField, "", &SpriteElement::width, 0.0f},
        {heightField, "0", &SpriteElement::height, 0.0f},
        {yField, "-3", &SpriteElement::y, -3.0f},
    };
    for (const Case& c : cases) {
        send(fake.userTypes(c.field, c.text));
        EXPECT_EQ(selected().*c.member, c.value) << c.text;
        EXPECT_EQ(fake.at(c.field).text, c.text);
    }
    EXPECT_EQ(selected().lockAspect, 1) << "the lock is not applied to typed sizes";
}

TEST_F(SpritePanelTest, EnteringAndLeavingYStoresTheShownNumber) {
    selected().y = 10.6f;
    send(FakePlatform::control(spriteList, ControlEventType::SelectionChanged));
    EXPECT_EQ(fake.at(yField).text, "11");
    const std::size_t depth = undoDepth();
    send(fake.userLeaves(yField));
    EXPECT_EQ(selected().y, 11.0f);
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(SpritePanelTest, RenamingUpdatesTheRowAndKeepsTheHighlight) {
    send(fake.userTypes(nameField, "H"));
    send(fake.userTypes(nameField, "He"));
    EXPECT_EQ(selected().name, "He");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a", " He"}));
    EXPECT_EQ(fake.at(spriteList).highlighted, 1);
    EXPECT_EQ(fake.at(nameField).text, "He");
    EXPECT_TRUE(fake.presentations.empty()) << "names are not drawn";
}

TEST_F(SpritePanelTest, EditsWithoutHighlightedRowChangeNothing) {
    fake.at(spriteList).highlighted = -1;
    const std::size_t depth = undoDepth();
    send(fake.userTypes(xField, "99"));
    send(fake.userLeaves(xField));
    send(fake.userToggles(lockAspectBox));
    EXPECT_EQ(selected().x, 40.0f);
    EXPECT_EQ(selected().lockAspect, 1);
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(fake.presentations.empty());
}

TEST_F(SpritePanelTest, OtherFieldEventTypesAreIgnored) {
    fake.at(xField).text = "99";
    send(FakePlatform::control(xField, ControlEventType::Click));
    EXPECT_EQ(selected().x, 40.0f);
}

TEST_F(SpritePanelTest, LockToggleRecordsASnapshotWithoutRedraw) {
    const std::size_t depth = undoDepth();
    send(fake.userToggles(lockAspectBox));
    EXPECT_EQ(selected().lockAspect, 0);
    EXPECT_EQ(undoDepth(), depth + 1);
    send(fake.userToggles(lockAspectBox));
    EXPECT_EQ(selected().lockAspect, 1);
    EXPECT_TRUE(fake.presentations.empty());
}

TEST_F(SpritePanelTest, SelectingARowSelectsItsSprite) {
    const std::size_t depth = undoDepth();
    send(fake.userHighlights(0));
    EXPECT_EQ(doc().selectedIndex, 0);
    EXPECT_EQ(doc().elements[0].selected, 1);
    EXPECT_EQ(doc().elements[1].selected, 0);
    EXPECT_EQ(fake.at(nameField).text, "a");
    EXPECT_EQ(fake.at(widthField).text, "40");
    EXPECT_TRUE(fake.at(deleteButton).enabled);
    EXPECT_EQ(fake.presentations.size(), 1u);
    EXPECT_EQ(undoDepth(), depth);

    send(fake.userTypes(xField, "5"));
    EXPECT_EQ(doc().elements[0].x, 5.0f);
}

TEST_F(SpritePanelTest, LosingTheHighlightHidesTheFrameAndDropsTheIndex) {
    send(fake.userHighlights(-1));
    EXPECT_EQ(doc().selectedIndex, -1);
    EXPECT_EQ(doc().elements[1].selected, 0);
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_FALSE(fake.at(deleteButton).enabled);
}

// After Undo nothing is selected, so Layout must not bring back a panel and a Delete button
// for the sprite that was selected before.
TEST_F(SpritePanelTest, AfterUndoLayoutAndDeleteActOnNoSprite) {
    send(fake.userTypes(xField, "5"));
    send(FakePlatform::control(xField, ControlEventType::LostFocus));
    send(FakePlatform::menu(kCommandUndo));
    const std::size_t count = doc().elements.size();
    send(FakePlatform::control(layoutButton, ControlEventType::Click));
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_FALSE(fake.at(deleteButton).enabled);
    send(FakePlatform::control(deleteButton, ControlEventType::Click));
    EXPECT_EQ(doc().elements.size(), count);
}

TEST_F(SpritePanelTest, CanvasClickHighlightsTheRowAndFillsTheFrame) {
    const SpriteElement first = doc().elements[0];
    Event down = FakePlatform::control(canvasView, ControlEventType::LeftButtonDown);
    down.x = static_cast<int>(first.x) + 2;
    down.y = static_cast<int>(first.y) + 2;
    send(down);
    Event up = down;
    up.type = ControlEventType::LeftButtonUp;
    send(up);
    EXPECT_EQ(doc().selectedIndex, 0);
    EXPECT_EQ(fake.at(spriteList).highlighted, 0);
    EXPECT_EQ(fake.at(nameField).text, "a");
    EXPECT_TRUE(fake.at(deleteButton).enabled);
    send(fake.userTypes(xField, "300"));
    EXPECT_EQ(doc().elements[0].x, 300.0f);
}

}  // namespace
}  // namespace vorlim::testing
