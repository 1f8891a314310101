#include "app/sheet_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/atlas_panel.h"
#include "app/commands.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

class SheetViewTest : public AppTest {
  protected:
    int idOf(const std::string& key) {
        for (const AtlasField& field : atlasFields()) {
            if (field.key == key) return field.id;
        }
        ADD_FAILURE() << "no field " << key;
        return kNoControl;
    }
    void choose(const std::string& key, const std::string& choice) {
        fake.at(idOf(key)).text = choice;
        send(FakePlatform::control(idOf(key), ControlEventType::SelectionChanged));
    }
    void type(const std::string& key, const std::string& text) {
        send(fake.userTypes(idOf(key), text));
        send(fake.userLeaves(idOf(key)));
    }
    // Waits for the pack in the background to announce itself, then lets the application take
    // it as the event loop would; an announcement overtaken by a newer change shows nothing, and
    // the newer pack announces itself in turn.
    const FakePlatform::ShownSheets& packed() {
        const auto shows = [&] {
            return std::count(fake.calls.begin(), fake.calls.end(),
                              "showSheets " + std::to_string(sheetView));
        };
        const auto before = shows();
        for (int i = 0; i < 3000 && shows() == before; ++i) {
            if (fake.backgroundPosts > seen_) {
                seen_ = fake.backgroundPosts;
                Event background;
                background.kind = EventKind::Background;
                send(background);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_GT(shows(), before) << "no pack was shown";
        return fake.sheetsShown[sheetView];
    }

  private:
    int seen_ = 0;
};

struct Toggle {
    const char* label;
    bool fromTheMenu;  // else the Atlas tab's box
};

class SheetViewToggleTest : public SheetViewTest, public ::testing::WithParamInterface<Toggle> {
  protected:
    void toggle() {
        if (GetParam().fromTheMenu) {
            send(FakePlatform::menu(kCommandPackedSheet));
        } else {
            send(fake.userToggles(sheetViewBox));
        }
    }
};

TEST_P(SheetViewToggleTest, ShowsThePackedSheetsInPlaceOfTheCanvasAndOffGivesTheCanvasBack) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40)});
    toggle();
    EXPECT_TRUE(fake.at(sheetView).visible);
    EXPECT_FALSE(fake.at(canvasArea).visible);
    EXPECT_TRUE(fake.menuChecked[kCommandPackedSheet]);
    EXPECT_TRUE(fake.at(sheetViewBox).checked);
    const FakePlatform::ShownSheets& shown = packed();
    EXPECT_EQ(shown.note, "");
    ASSERT_EQ(shown.sheets.size(), 1u);
    EXPECT_EQ(shown.sheets[0].sprites, (std::vector<int>{0, 1}));
    EXPECT_EQ(shown.sheets[0].figure.rfind("1024 x 1024, 2 frames, ", 0), 0u)
        << shown.sheets[0].figure;

    toggle();
    EXPECT_FALSE(fake.at(sheetView).visible);
    EXPECT_TRUE(fake.at(canvasArea).visible);
    EXPECT_FALSE(fake.menuChecked[kCommandPackedSheet]);
    EXPECT_FALSE(fake.at(sheetViewBox).checked);
    EXPECT_TRUE(fake.sheetsShown[sheetView].sheets.empty()) << "its pictures are let go";
}

INSTANTIATE_TEST_SUITE_P(Ways, SheetViewToggleTest,
                         ::testing::Values(Toggle{"FromTheViewMenu", true},
                                           Toggle{"FromTheAtlasTab", false}),
                         [](const ::testing::TestParamInfo<Toggle>& param) {
                             return param.param.label;
                         });

// With the canvas algorithm the sheet is the canvas: each frame where its sprite lies there.
TEST_F(SheetViewTest, OnTheCanvasTheFramesAreTheSpritesPlaces) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40), writePng("c.png", 7, 7)});
    send(FakePlatform::menu(kCommandPackedSheet));
    const FakePlatform::ShownSheets& shown = packed();
    ASSERT_EQ(shown.sheets.size(), 1u);
    ASSERT_EQ(shown.sheets[0].frames.size(), doc().elements.size());
    for (std::size_t i = 0; i < doc().elements.size(); ++i) {
        const SpriteElement& e = doc().elements[i];
        EXPECT_EQ(shown.sheets[0].frames[i],
                  (PixelRect{static_cast<int>(e.x), static_cast<int>(e.y),
                             static_cast<int>(e.width), static_cast<int>(e.height)}))
            << i;
    }
    EXPECT_EQ(shown.sheets[0].picture->width, doc().canvasWidth);
}

TEST_F(SheetViewTest, ASettingsChangePacksAgain) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40)});
    choose("algorithm", "maxrects");
    send(FakePlatform::menu(kCommandPackedSheet));
    ASSERT_EQ(packed().sheets.size(), 1u);
    EXPECT_EQ(fake.sheetsShown[sheetView].sheets[0].picture->width, 1024) << "the canvas's size";
    choose("size", "auto");
    const FakePlatform::ShownSheets& shown = packed();
    ASSERT_EQ(shown.sheets.size(), 1u);
    EXPECT_LT(shown.sheets[0].picture->width, 1024) << "the automatic size, not the canvas";
}

struct Unpacked {
    const char* label;
    bool withSprites;
    std::string note;  // the start of it
};

class SheetViewNoteTest : public SheetViewTest, public ::testing::WithParamInterface<Unpacked> {};

TEST_P(SheetViewNoteTest, SaysWhyThereIsNoSheet) {
    if (GetParam().withSprites) {
        addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40)});
        choose("algorithm", "maxrects");
        choose("size", "auto");
        type("max-size", "16");
    }
    send(FakePlatform::menu(kCommandPackedSheet));
    const FakePlatform::ShownSheets& shown =
        GetParam().withSprites ? packed() : fake.sheetsShown[sheetView];
    EXPECT_TRUE(shown.sheets.empty());
    EXPECT_EQ(shown.note.rfind(GetParam().note, 0), 0u) << shown.note;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetViewNoteTest,
    ::testing::Values(Unpacked{"NoSprites", false, "There are no sprites to pack."},
                      Unpacked{"SpritesThatDoNotFit", true,
                               "Not packed: 2 of 2 sprites do not fit"}),
    [](const ::testing::TestParamInfo<Unpacked>& param) { return param.param.label; });

TEST_F(SheetViewTest, AFrameChosenSelectsItsSpriteInTheList) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40), writePng("c.png", 7, 7)});
    send(FakePlatform::menu(kCommandPackedSheet));
    packed();
    Event chosen = FakePlatform::control(sheetView, ControlEventType::SelectionChanged);
    chosen.x = 1;
    send(chosen);
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(fake.rowItemData(spriteList, fake.highlightedRow(spriteList)), 1);
    EXPECT_EQ(fake.at(nameField).text, "b");
    EXPECT_EQ(fake.sheetSelection[sheetView], std::vector<int>{1}) << "its frame stands out";

    send(fake.userSelectsRows({0, 2}));
    EXPECT_EQ(fake.sheetSelection[sheetView], (std::vector<int>{0, 2}))
        << "as the list's selection changes";
}

}  // namespace
}  // namespace vorlim::testing
