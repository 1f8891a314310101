#include <gtest/gtest.h>

#include <filesystem>

#include "app/export_command.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

using ImportTest = AppTest;

TEST_F(ImportTest, DialogSettings) {
    send(FakePlatform::click(addButton));
    ASSERT_EQ(fake.dialogs.size(), 1u);
    const FakePlatform::Dialog& d = fake.dialogs[0];
    EXPECT_EQ(d.kind, "open-many");
    EXPECT_EQ(d.title, "Select one or more images");
    ASSERT_EQ(d.filters.size(), 2u);
    EXPECT_EQ(d.filters[0].text, "Image Files");
    EXPECT_EQ(d.filters[0].patterns, "*.png;*.jpg;*.bmp;*.gif");
    EXPECT_EQ(d.filters[1].text, "All Files");
    EXPECT_EQ(d.filters[1].patterns, "*.*");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"dialog Select one or more images"}))
        << "a cancelled dialog changes nothing";
}

TEST_F(ImportTest, BrokenFileInTheMiddleIsSkipped) {
    const std::string first = writePng("first.png", 30, 20);
    const std::string broken = writeBytes("broken.png", "\x89PNG\r\n\x1a\nnot really");
    const std::string third = writePng("hero.run.png", 50, 40);
    addFiles({first, broken, third});

    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[0].sourcePath, first);
    EXPECT_EQ(doc().elements[1].sourcePath, third);
    EXPECT_EQ(doc().elements[1].name, "hero.run");
    EXPECT_EQ(doc().elements[1].width, 50.0f);
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(doc().elements[0].selected, 0);
    EXPECT_EQ(doc().elements[1].selected, 1);
    // Arranged tallest first.
    EXPECT_EQ(doc().elements[1].x, 0.0f);
    EXPECT_EQ(doc().elements[0].x, 50.0f);
    EXPECT_EQ(undoDepth(), 2u);
    EXPECT_EQ(fake.at(spriteList).highlighted, 1);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ImportTest, NothingDecodableChangesNothing) {
    addFiles({writeBytes("a.png", "junk"), pathOf("missing.png")});
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_EQ(undoDepth(), 1u);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"dialog Select one or more images"}));
}

TEST_F(ImportTest, ManyFilesAreAllTried) {
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back(
            writePng("a-sprite-with-a-rather-long-file-name-" + std::to_string(i) + ".png", 4, 4));
    }
    addFiles(paths);
    EXPECT_EQ(doc().elements.size(), 300u);
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(ImportTest, DropAddsLikeTheDialog) {
    const std::string a = writePng("a.png", 10, 10);
    const std::string b = writePng("b.png", 20, 20);
    app.handleDrop({a, pathOf("not-an-image.txt"), b});
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[1].sourcePath, b);
    EXPECT_EQ(doc().selectedIndex, 1);
    EXPECT_EQ(undoDepth(), 2u);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a", " b"}));
    EXPECT_TRUE(fake.dialogs.empty());

    app.handleDrop({});
    EXPECT_EQ(undoDepth(), 2u);
}

TEST_F(ImportTest, DropReachesTheApplicationThroughTheLoop) {
    FakePlatform loopFake;
    const std::string a = writePng("a.png", 10, 10);
    loopFake.userActions = {FakePlatform::Drop{a}, FakePlatform::menu(kCommandExit)};
    EXPECT_EQ(runApplication(loopFake), 0);
    ASSERT_EQ(loopFake.at(spriteList).rows.size(), 1u);
    EXPECT_EQ(loopFake.at(spriteList).rows[0].text, " a");
}

TEST_F(ImportTest, CancelMidwayAddsNothing) {
    addFiles({writePng("old.png", 10, 10)});
    const std::vector<std::string> rowsBefore = rowTexts();
    const ElementList before = doc().elements;
    fake.calls.clear();

    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) paths.push_back(writePng(std::to_string(i) + ".png", 8, 8));
    fake.cancelAfterSteps = 5;
    addFiles(paths);

    EXPECT_EQ(fake.progressLabels,
              (std::vector<std::string>{"Adding images...", "Adding images..."}));
    EXPECT_GE(fake.progressSteps.back(), 5u);
    ASSERT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(doc().elements[0].sourcePath, before[0].sourcePath);
    EXPECT_EQ(doc().elements[0].selected, 1);
    EXPECT_EQ(doc().imageCache.size(), 1u);
    EXPECT_EQ(undoDepth(), 2u);
    EXPECT_EQ(rowTexts(), rowsBefore);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"dialog Select one or more images"}));
    EXPECT_TRUE(fake.messages.empty());
}

class ExportTest : public AppTest {
  protected:
    void expectOnlyMessage(const std::string& title, const std::string& text) {
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].title, title);
        EXPECT_EQ(fake.messages[0].text, text);
        EXPECT_EQ(fake.messages[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(fake.messages[0].icon, MessageIcon::None);
    }
};

TEST_F(ExportTest, EmptyLayoutOpensNoDialog) {
    send(FakePlatform::menu(kCommandExport));
    EXPECT_TRUE(fake.dialogs.empty());
    expectOnlyMessage("Info", "There are no elements on the canvas to export.");
}

TEST_F(ExportTest, WritesBothFilesAndReportsSuccess) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_EQ(fake.dialogs.size(), 2u);
    const FakePlatform::Dialog& d = fake.dialogs[1];
    EXPECT_EQ(d.kind, "save");
    EXPECT_EQ(d.title, "Export Spritesheet As...");
    EXPECT_EQ(d.initialName, "spritesheet");
    ASSERT_EQ(d.filters.size(), 1u);
    EXPECT_EQ(d.filters[0].text, "PNG Image");
    EXPECT_EQ(d.filters[0].patterns, "*.png");
    EXPECT_TRUE(std::filesystem::exists(pathOf("sheet.png")));
    EXPECT_TRUE(std::filesystem::exists(pathOf("sheet.xml")));
    expectOnlyMessage("Success", "Spritesheet and XML data have been exported successfully!");
}

TEST_F(ExportTest, CancelMidwayLeavesTheEarlierFilesAndSaysNothing) {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(writePng(std::to_string(i) + ".png", 20, 20));
    addFiles(paths);
    const std::string earlierPng = "earlier png";
    const std::string earlierXml = "earlier xml";
    writeBytes("sheet.png", earlierPng);
    writeBytes("sheet.xml", earlierXml);
    const std::vector<std::string> entriesBefore = tmp.entries();
    fake.cancelAfterSteps = 4;
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));

    EXPECT_EQ(fake.progressLabels.back(), "Exporting the spritesheet...");
    EXPECT_GE(fake.progressSteps.back(), 4u);
    EXPECT_LT(fake.progressSteps.back(), 11u) << "the export ran to its end";
    EXPECT_EQ(test::readFileText(pathOf("sheet.png")), earlierPng);
    EXPECT_EQ(test::readFileText(pathOf("sheet.xml")), earlierXml);
    EXPECT_EQ(tmp.entries(), entriesBefore) << "no temporary file is left behind";
    EXPECT_TRUE(fake.messages.empty());

    // Not cancelled, the same export replaces both and says so.
    fake.cancelAfterSteps.reset();
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    EXPECT_EQ(fake.progressSteps.back(), 11u) << "one step per sprite and one for the files";
    EXPECT_NE(test::readFileText(pathOf("sheet.png")), earlierPng);
    expectOnlyMessage("Success", "Spritesheet and XML data have been exported successfully!");
}

TEST_F(ExportTest, PngFailureIsCritical) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("no-such-folder/sheet.png"));
    send(FakePlatform::menu(kCommandExport));
    expectOnlyMessage("CRITICAL ERROR", "Failed to save the PNG spritesheet!");
}

TEST_F(ExportTest, XmlFailureNamesTheXmlPath) {
    addFiles({writePng("a.png", 10, 10)});
    // A folder where the XML must go: the XML cannot be written, so neither is the PNG.
    std::filesystem::create_directory(pathOf("sheet.xml"));
    fake.saveAnswers.push_back(pathOf("sheet.png"));
    send(FakePlatform::menu(kCommandExport));
    expectOnlyMessage("Error", "Could not create the XML file at:\r\n" + pathOf("sheet.xml"));
    EXPECT_FALSE(std::filesystem::exists(pathOf("sheet.png")));
}

TEST_F(ExportTest, ImageTooLargeForMemoryIsReported) {
    addFiles({writePng("a.png", 10, 10)});
    doc().canvasWidth = 1 << 20;
    doc().canvasHeight = 1 << 20;
    fake.saveAnswers.push_back(pathOf("huge"));
    send(FakePlatform::menu(kCommandExport));
    expectOnlyMessage("Error", "Could not create the final image in memory. Maybe not enough RAM?");
    EXPECT_FALSE(std::filesystem::exists(pathOf("huge.png")));
}

TEST(ExportMessages, EveryOutcome) {
    struct Case {
        ExportResult result;
        std::string title;
        std::string text;
    };
    const Case cases[] = {
        {ExportResult::Success, "Success",
         "Spritesheet and XML data have been exported successfully!"},
        {ExportResult::NothingToExport, "Info", "There are no elements on the canvas to export."},
        {ExportResult::CouldNotCreateImage, "Error",
         "Could not create the final image in memory. Maybe not enough RAM?"},
        {ExportResult::PngWriteFailed, "CRITICAL ERROR", "Failed to save the PNG spritesheet!"},
        {ExportResult::XmlWriteFailed, "Error", "Could not create the XML file at:\r\n/out/s.xml"},
        {ExportResult::AlongsideWriteFailed, "Error", "Could not create the file."},
    };
    for (const Case& c : cases) {
        const ExportMessage m = exportMessageFor(c.result, "/out/s.xml");
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.text, c.text);
    }
}

}  // namespace
}  // namespace vorlim::testing
