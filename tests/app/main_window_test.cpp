#include <gtest/gtest.h>

#include <algorithm>

#include "app/animation_panel.h"
#include "app/atlas_panel.h"
#include "app/main_window.h"
#include "app/sheet_view.h"
#include "app_fixture.h"
#include "canvas/canvas_render.h"

namespace vorlim::testing {
namespace {

using MainWindowTest = AppTest;

TEST_F(MainWindowTest, OpensTheWindowWithTitleAndSize) {
    EXPECT_TRUE(fake.windowOpen);
    EXPECT_EQ(fake.openedWidth, 1280);
    EXPECT_EQ(fake.openedHeight, 768);
    EXPECT_EQ(fake.title, "Vorlim Spritesheet Generator (v1.2)");
}

TEST_F(MainWindowTest, StartStateOfMenusAndShortcuts) {
    const std::map<int, bool> checks = {{12, true},  {15, false}, {16, true},
                                        {17, false}, {18, false}, {1, false}};
    for (const auto& [command, on] : checks) EXPECT_EQ(fake.menuChecked[command], on) << command;
    EXPECT_FALSE(fake.menuEnabled[kCommandUndo]);
    EXPECT_FALSE(fake.menuEnabled[kCommandRedo]);
    EXPECT_TRUE(fake.menuEnabled[kCommandNew]);
    // Undo and Redo have their keys; the other first commands have none.
    for (const std::pair<std::string, int>& key :
         std::vector<std::pair<std::string, int>>{{"Ctrl+Z", 9}, {"Ctrl+Y", 10}}) {
        EXPECT_NE(std::find(fake.shortcuts.begin(), fake.shortcuts.end(), key),
                  fake.shortcuts.end())
            << key.first;
    }
    for (const auto& [keys, command] : fake.shortcuts) {
        for (const int first : {1, 2, 3, 5, 7, 12, 13, 15, 16, 17, 18}) {
            EXPECT_NE(command, first) << keys;
        }
    }
    // The optional views start off.
    EXPECT_FALSE(fake.menuChecked[kCommandStatusBar]);
    EXPECT_FALSE(fake.statusBarVisible);
    EXPECT_FALSE(fake.menuChecked[kCommandFullResolution]);
    EXPECT_FALSE(fake.menuChecked[kCommandPackedSheet]);
    // No file was opened yet: Open Recent has nothing to offer.
    EXPECT_FALSE(fake.menuEnabled[kCommandOpenRecent]);
}

TEST_F(MainWindowTest, ControlsInCreationOrderWithParentsGeometryAndTexts) {
    struct Expected {
        int id;
        ControlKind kind;
        int parent;
        PixelRect geometry;
        std::string text;
        bool digitsOnly;
    };
    using K = ControlKind;
    const std::vector<Expected> expected = {
        {sidePanel, K::TabControl, kNoControl, {5, 5, 215, 758}, "", false},
        {addButton, K::PushButton, sidePanel, {5, 5, 65, 30}, "Add...", false},
        {deleteButton, K::PushButton, sidePanel, {75, 5, 65, 30}, "Delete", false},
        {layoutButton, K::PushButton, sidePanel, {145, 5, 65, 30}, "Layout", false},
        {filterField, K::TextField, sidePanel, {5, 40, 200, 25}, "", false},
        {spriteList, K::RowList, sidePanel, {5, 40, 200, 378}, "", false},
        {propertyFrame, K::FramedContainer, sidePanel, {5, 423, 200, 300}, "", false},
        {kNoControl, K::Label, propertyFrame, {5, 12, 55, 20}, "Name:", false},
        {nameField, K::TextField, propertyFrame, {65, 10, 120, 25}, "", false},
        {kNoControl, K::Label, propertyFrame, {5, 42, 55, 20}, "X:", false},
        {xField, K::TextField, propertyFrame, {65, 40, 120, 25}, "", true},
        {kNoControl, K::Label, propertyFrame, {5, 72, 55, 20}, "Y:", false},
        {yField, K::TextField, propertyFrame, {65, 70, 120, 25}, "", true},
        {kNoControl, K::Label, propertyFrame, {5, 102, 55, 20}, "Width:", false},
        {widthField, K::TextField, propertyFrame, {65, 100, 120, 25}, "", true},
        {kNoControl, K::Label, propertyFrame, {5, 132, 55, 20}, "Height:", false},
        {heightField, K::TextField, propertyFrame, {65, 130, 120, 25}, "", true},
        {lockAspectBox, K::CheckBox, propertyFrame, {65, 160, 130, 25}, "Lock aspect ratio", false},
        {kNoControl, K::Label, propertyFrame, {5, 192, 55, 20}, "Pivot:", false},
        {pivotXField, K::TextField, propertyFrame, {65, 190, 58, 25}, "", false},
        {pivotYField, K::TextField, propertyFrame, {127, 190, 58, 25}, "", false},
        {kNoControl, K::Label, propertyFrame, {5, 222, 55, 20}, "Borders:", false},
        {borderLeftField, K::TextField, propertyFrame, {65, 220, 27, 25}, "", true},
        {borderTopField, K::TextField, propertyFrame, {96, 220, 27, 25}, "", true},
        {borderRightField, K::TextField, propertyFrame, {127, 220, 27, 25}, "", true},
        {borderBottomField, K::TextField, propertyFrame, {158, 220, 27, 25}, "", true},
        {sideSplitter, K::Splitter, kNoControl, {220, 5, 5, 758}, "", false},
        {canvasArea, K::ScrollArea, kNoControl, {225, 5, 1045, 738}, "", false},
        {canvasView, K::Canvas, canvasArea, {0, 0, 1024, 1024}, "", false},
    };
    // Then the Atlas tab, on a page of the side panel's own.
    const std::vector<ControlSpec> atlas = atlasPanelControls();
    const std::vector<ControlSpec> animation = animationPanelControls();
    // Last, the packed sheet's view over the canvas area, hidden, and its toggle on the Atlas tab.
    const std::vector<ControlSpec> sheet = sheetViewControls(expected[28].geometry);
    ASSERT_EQ(fake.created.size(),
              expected.size() + atlas.size() + animation.size() + sheet.size());
    EXPECT_EQ(fake.created[fake.created.size() - 2].id, sheetView);
    EXPECT_EQ(fake.created.back().id, sheetViewBox);
    EXPECT_EQ(fake.at(sheetView).geometry, fake.at(canvasArea).geometry);
    EXPECT_FALSE(fake.at(sheetView).visible);
    EXPECT_FALSE(fake.at(sheetViewBox).checked);
    // And the Animations tab after it.
    EXPECT_EQ(animation.front().kind, K::TabPage);
    EXPECT_EQ(animation.front().parent, sidePanel);
    EXPECT_EQ(animation.front().text, "Animations");
    for (std::size_t i = 1; i < animation.size(); ++i) {
        EXPECT_EQ(fake.created[expected.size() + atlas.size() + i].parent, kAnimationPage) << i;
    }
    EXPECT_EQ(atlas.front().kind, K::TabPage);
    EXPECT_EQ(atlas.front().parent, sidePanel);
    EXPECT_EQ(atlas.front().text, "Atlas");
    for (std::size_t i = 1; i < atlas.size(); ++i) {
        EXPECT_EQ(fake.created[expected.size() + i].parent, kAtlasPage) << i;
    }
    EXPECT_EQ(fake.at(sidePanel).text, "Sprites");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlSpec& c = fake.created[i];
        EXPECT_EQ(c.id, expected[i].id) << i;
        EXPECT_EQ(c.kind, expected[i].kind) << i;
        EXPECT_EQ(c.parent, expected[i].parent) << i;
        EXPECT_EQ(c.geometry, expected[i].geometry) << i;
        EXPECT_EQ(c.text, expected[i].text) << i;
        EXPECT_EQ(c.digitsOnly, expected[i].digitsOnly) << i;
    }
}

TEST_F(MainWindowTest, StartStateOfControlsAndCanvas) {
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_FALSE(fake.at(filterField).visible);
    EXPECT_FALSE(fake.at(deleteButton).enabled);
    EXPECT_TRUE(fake.at(addButton).enabled);
    EXPECT_TRUE(fake.at(layoutButton).enabled);
    EXPECT_EQ(fake.at(spriteList).rows.size(), 0u);
    EXPECT_FALSE(fake.at(lockAspectBox).checked);
    EXPECT_EQ(fake.at(canvasArea).scrollWidth, 1024);
    EXPECT_EQ(fake.at(canvasArea).scrollHeight, 1024);
    EXPECT_EQ(undoDepth(), 1u);

    ASSERT_EQ(fake.presentations.size(), 1u);
    EXPECT_EQ(fake.presentations[0].changed, (PixelRect{0, 0, 1024, 1024}));
    Image expected = *Image::create(1024, 1024);
    paintCanvas(doc(), expected, boundsOf(expected));
    ASSERT_TRUE(fake.shownPicture.has_value());
    EXPECT_EQ(fake.shownPicture->pixels, expected.pixels);
    EXPECT_EQ(fake.shownPicture->pixel(1, 1), kCanvasBackground);
    EXPECT_EQ(fake.shownPicture->pixel(16, 1), kGridColour);
}

TEST(MainWindowStart, FailingWindowEndsWithoutAnythingShown) {
    FakePlatform fake;
    fake.failWindow = true;
    fake.userActions.push_back(FakePlatform::menu(kCommandAbout));
    EXPECT_EQ(runApplication(fake), 0);
    EXPECT_TRUE(fake.menus.empty());
    EXPECT_TRUE(fake.created.empty());
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_FALSE(fake.runReturned);
}

TEST(MainWindowStart, ExitAndCloseEndTheLoopAtOnce) {
    for (const Event& ending : {FakePlatform::menu(kCommandExit), [] {
                                    Event close;
                                    close.kind = EventKind::WindowClose;
                                    return close;
                                }()}) {
        FakePlatform fake;
        fake.userActions = {ending, FakePlatform::menu(kCommandAbout)};
        EXPECT_EQ(runApplication(fake), 0);
        EXPECT_TRUE(fake.runReturned);
        EXPECT_EQ(fake.actionsDelivered, 1u);
        EXPECT_TRUE(fake.messages.empty());
    }
}

TEST(Relayout, FollowsTheWindowSize) {
    struct Case {
        int w, h;
        PixelRect side, canvas, list, frame;
    };
    const Case cases[] = {
        {1280, 768, {5, 5, 215, 758}, {225, 5, 1045, 738}, {5, 40, 200, 378}, {5, 423, 200, 300}},
        {1000, 600, {5, 5, 215, 590}, {225, 5, 765, 570}, {5, 40, 200, 210}, {5, 255, 200, 300}},
        {800, 389, {5, 5, 215, 379}, {225, 5, 565, 359}, {5, 40, 200, 0}, {5, 44, 200, 300}},
        {100, 20, {5, 5, 215, 10}, {225, 5, 0, 0}, {5, 40, 200, 0}, {5, -325, 200, 300}},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        Application app(fake);
        ASSERT_TRUE(app.start());
        fake.size = {c.w, c.h};
        Event resized;
        resized.kind = EventKind::WindowSize;
        EXPECT_TRUE(app.handleEvent(resized));
        EXPECT_EQ(fake.at(sidePanel).geometry, c.side) << c.w << "x" << c.h;
        EXPECT_EQ(fake.at(canvasArea).geometry, c.canvas) << c.w << "x" << c.h;
        EXPECT_EQ(fake.at(spriteList).geometry, c.list) << c.w << "x" << c.h;
        EXPECT_EQ(fake.at(propertyFrame).geometry, c.frame) << c.w << "x" << c.h;
    }
}

TEST_F(MainWindowTest, MinimisedWindowKeepsTheLayout) {
    fake.size = {1000, 600};
    Event minimised;
    minimised.kind = EventKind::WindowSize;
    minimised.minimized = true;
    send(minimised);
    EXPECT_EQ(fake.at(sidePanel).geometry, (PixelRect{5, 5, 215, 758}));
}

TEST_F(MainWindowTest, AboutBoxTextByteForByte) {
    send(FakePlatform::menu(kCommandAbout));
    ASSERT_EQ(fake.messages.size(), 1u);
    const FakePlatform::Message& m = fake.messages[0];
    EXPECT_EQ(m.title, "About Vorlim Spritesheet Generator (v1.2)");
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    EXPECT_EQ(m.icon, MessageIcon::None);
    const std::string rule(60, '-');
    const std::string expected =
        "Vorlim Spritesheet Generator (v1.2) by the Vorlim team\r\n"
        "Copyright (c) the Vorlim team. All rights reserved.\r\n" +
        rule + "\r\n\r\n" +
        "A visual tool to create spritesheets and export data for game engines like Sparrow "
        "and Starling.\r\n"
        "Fully compatible with the vorlim_physics plugin of Vorlim Studio.\r\n"
        "\r\n" +
        rule + "\r\n";
    EXPECT_EQ(m.text, expected);
}

}  // namespace
}  // namespace vorlim::testing
