// File > Split Grid Sheet... on the fake toolkit: the dialog's answer written as cells and added
// as sprites, the rows' animations with them, all in one undo step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/animation_panel.h"
#include "app/commands.h"
#include "app_fixture.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"

namespace vorlim::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

class SplitSheetTest : public AppTest {
  protected:
    // A 3 x 2 sheet of 8 x 8 cells, each its own colour, but the last one transparent.
    std::string writeSheet() {
        Image sheet = *Image::create(24, 16);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int cell = (y / 8) * 3 + x / 8;
                if (cell < 5)
                    sheet.setPixel(x, y, {static_cast<std::uint8_t>(40 * cell), 90, 0, 255});
            }
        }
        const std::string path = pathOf("hero.png");
        EXPECT_TRUE(writePngFile(sheet, path));
        return path;
    }

    // File > Split Grid Sheet..., choosing `sheet` and answering the dialog with `answer`.
    void split(const std::string& sheet, FakePlatform::GridSplitAnswer answer) {
        int id = 0;
        for (const Command& command : commands()) {
            if (std::string(command.caption) == "Split &Grid Sheet...") id = command.id;
        }
        ASSERT_NE(id, 0) << "no Split Grid Sheet... in the menus";
        fake.openAnswers.push_back(sheet);
        if (answer) fake.gridSplitAnswers.push_back(std::move(answer));
        send(FakePlatform::menu(id));
    }

    static FakePlatform::GridSplitAnswer cells8(bool skipEmpty, bool rows, bool add = true) {
        return [=](GridSplitFields fields) {
            fields.across = "8";
            fields.down = "8";
            fields.skipEmpty = skipEmpty;
            fields.rowAnimations = rows;
            fields.addToDocument = add;
            return std::optional{fields};
        };
    }

    Rows spriteNames() {
        Rows names;
        for (const SpriteElement& e : doc().elements) names.push_back(e.name);
        return names;
    }
    Rows animationRows() {
        Rows texts;
        for (const FakePlatform::Row& row : fake.at(animationList).rows) texts.push_back(row.text);
        return texts;
    }
};

TEST_F(SplitSheetTest, TheCellsComeInAsSpritesWithTheRowsAnimationsInOneUndoStep) {
    const std::string sheet = writeSheet();
    const std::size_t depth = undoDepth();
    split(sheet, cells8(true, true));
    ASSERT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    ASSERT_EQ(fake.gridSplits.size(), 1u);
    EXPECT_EQ(fake.gridSplits[0].sheetPath, sheet);
    EXPECT_EQ(fake.gridSplits[0].start.folder, pathOf("hero cells"));
    EXPECT_EQ(spriteNames(),
              (Rows{"hero_00_00", "hero_00_01", "hero_00_02", "hero_01_00", "hero_01_01"}));
    EXPECT_EQ(animationRows(), (Rows{" hero_00", " hero_01"}));
    EXPECT_FALSE(fs::exists(dir / "hero cells/hero_01_02.png")) << "the empty cell was written";
    const auto cell = loadImageFile((dir / "hero cells/hero_01_01.png").string());
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->width, 8);
    EXPECT_EQ(cell->pixel(7, 7), (Rgba8{160, 90, 0, 255}));

    EXPECT_EQ(undoDepth(), depth + 1);
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_TRUE(animationRows().empty());
}

TEST_F(SplitSheetTest, WithoutAddingTheCellsAreOnlyWritten) {
    split(writeSheet(), cells8(false, false, false));
    EXPECT_TRUE(doc().elements.empty());
    for (const char* name : {"hero_00", "hero_02", "hero_05"}) {
        EXPECT_TRUE(fs::exists(dir / "hero cells" / (std::string(name) + ".png"))) << name;
    }
    EXPECT_EQ(fake.status[StatusField::Message], "Wrote 6 cells to '" + pathOf("hero cells") + "'");
}

TEST_F(SplitSheetTest, NothingIsSplitWhenItCannotBe) {
    struct Case {
        std::string name;
        std::function<std::string()> sheet;
        FakePlatform::GridSplitAnswer answer;
        std::string message;  // empty: none, and the dialog was cancelled
    };
    const std::vector<Case> cases{
        {"an unreadable sheet", [this] { return writeBytes("bad.png", "not a png"); }, nullptr,
         "Nothing was split: the sheet '"},
        {"a folder that holds files",
         [this] {
             fs::create_directories(dir / "hero cells");
             writeBytes("hero cells/keep.txt", "mine");
             return writeSheet();
         },
         cells8(false, false), "is there already and holds files"},
        {"a grid that does not fit: OK cannot be pressed", [this] { return writeSheet(); },
         [](GridSplitFields fields) {
             fields.across = "30";
             return std::optional{fields};
         },
         ""},
        {"cancelled", [this] { return writeSheet(); }, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fake.messages.clear();
        split(c.sheet(), c.answer);
        EXPECT_TRUE(doc().elements.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
        } else {
            ASSERT_EQ(fake.messages.size(), 1u);
            EXPECT_NE(fake.messages[0].text.find(c.message), std::string::npos)
                << fake.messages[0].text;
        }
        EXPECT_FALSE(fs::exists(dir / "hero cells/hero_00.png"));
    }
}

}  // namespace
}  // namespace vorlim::testing
