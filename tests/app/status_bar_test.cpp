#include <gtest/gtest.h>

#include "app/export_command.h"
#include "app/status_bar.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

TEST(StatusBarText, ZoomAsAPercentage) {
    const std::pair<Zoom, const char*> cases[] = {
        {{1, 16}, "6.25 %"}, {{1, 8}, "12.5 %"},  {{1, 4}, "25 %"},  {{1, 3}, "33.3 %"},
        {{1, 2}, "50 %"},    {{2, 3}, "66.7 %"},  {{1, 1}, "100 %"}, {{2, 1}, "200 %"},
        {{4, 1}, "400 %"},   {{16, 1}, "1600 %"},
    };
    for (const auto& [zoom, text] : cases) EXPECT_EQ(zoomText(zoom), text) << text;
}

TEST(StatusBarText, SkippedFilesAreNamedUpToThreeThenCounted) {
    EXPECT_EQ(skippedFilesMessage({}), "");
    EXPECT_EQ(skippedFilesMessage({"/nowhere/a.png"}), "Skipped 1 file: a.png (not found)");
    EXPECT_EQ(skippedFilesMessage({"/nowhere/a.png", "/nowhere/b.png", "/nowhere/c.png",
                                   "/nowhere/d.png", "/nowhere/e.png"}),
              "Skipped 5 files: a.png (not found), b.png (not found), c.png (not found) and 2 "
              "more");
}

class StatusBarTest : public AppTest {};

TEST_F(StatusBarTest, ShowsZoomCanvasSizeAndPointer) {
    EXPECT_EQ(fake.status[StatusField::Zoom], "100 %");
    EXPECT_EQ(fake.status[StatusField::CanvasSize], "1024 x 1024");
    send(FakePlatform::menu(kCommandZoomIn));
    send(FakePlatform::menu(kCommandCanvas2048));
    EXPECT_EQ(fake.status[StatusField::Zoom], "200 %");
    EXPECT_EQ(fake.status[StatusField::CanvasSize], "2048 x 2048");
    Event move = FakePlatform::control(canvasView, ControlEventType::MouseMove);
    move.x = 120;
    move.y = -4;
    send(move);
    EXPECT_EQ(fake.status[StatusField::Pointer], "x 120, y -4");
}

TEST_F(StatusBarTest, AddSaysWhichFilesWereSkippedAndWhy) {
    std::filesystem::create_directory(pathOf("folder"));
    addFiles({writePng("a.png", 10, 10), writeBytes("notes.txt", "hello"), pathOf("folder"),
              pathOf("gone.png")});
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(fake.status[StatusField::Message],
              "Skipped 3 files: notes.txt (not a readable image), folder (a folder), gone.png "
              "(not found)");
    addFiles({writePng("b.png", 10, 10)});
    EXPECT_EQ(fake.status[StatusField::Message], "Added 1 sprite");
}

TEST_F(StatusBarTest, ExportWarnsOfCutOffSpritesBesideTheSuccessText) {
    send(FakePlatform::menu(kCommandCanvas512));
    // Rows on 512: the second 300-pixel sprite goes below the first and crosses the bottom.
    addFiles({writePng("a.png", 300, 300), writePng("b.png", 300, 300), writePng("c.png", 8, 8)});
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success");
    EXPECT_EQ(fake.messages[0].text,
              "Spritesheet and XML data have been exported successfully!\r\n\r\n"
              "1 of 3 sprites is cut off at the edge of the 512 x 512 sheet.");
    EXPECT_EQ(cutOffWarning(2, 3, 1024, 1024),
              "2 of 3 sprites are cut off at the edge of the 1024 x 1024 sheet.");
}

TEST_F(StatusBarTest, ExportWithEverySpriteInsideKeepsTheDescribedText) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_FALSE(fake.messages.empty());
    EXPECT_EQ(fake.messages.back().text,
              "Spritesheet and XML data have been exported successfully!");
    EXPECT_EQ(fake.status[StatusField::Message], "Exported sheet.png");
}

TEST_F(StatusBarTest, ExportNamesTheFilesThatNoLongerDecode) {
    const std::string png = writePng("a.png", 10, 10);
    addFiles({png, writePng("b.png", 10, 10)});
    std::filesystem::remove(png);
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    EXPECT_EQ(fake.status[StatusField::Message], "Skipped 1 file: a.png (not found)");
}

}  // namespace
}  // namespace vorlim::testing
