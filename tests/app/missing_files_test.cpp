/*
 * Drives the Missing Files and 9-Slice Preview menu commands through a fake platform and checks
 * the rows, messages and pictures that reach the user. A test queues its answers in fake, sends
 * the menu command, then reads what fake recorded. The answers must be queued before send, because
 * the command asks for them while it runs. The wording of a single missing-file row is checked on
 * a bare document, without an application.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/missing_files_command.h"
#include "app/nine_slice_command.h"
#include "app_fixture.h"
#include "document/layout_files.h"

namespace vorlim::testing {
namespace {

// Compares the whole caption, with its & and trailing dots, and gives the command's id. The result
// is 0 when nothing matches, so a caption changed in the command table must be changed in these
// tests too.
int commandNamed(const char* caption) {
    for (const Command& command : commands()) {
        if (std::string(command.caption) == caption) return command.id;
    }
    return 0;
}

class MissingFilesCommandTest : public AppTest {
  protected:
    // hero.png and coin.png added, kept in a layout, and the layout opened once hero.png is gone.
    void openWithHeroGone() {
        addFiles({writePng("hero.png", 8, 8), writePng("coin.png", 4, 4)});
        // Written while hero.png still exists, so the layout refers to a file that is gone by the
        // time it is opened.
        ASSERT_TRUE(writeLayoutFile(app.editor(), pathOf("game.layout")));
        std::filesystem::remove(pathOf("hero.png"));
        // Answers the question about unsaved changes, which comes before the open dialog takes its
        // path.
        fake.saveChoices.push_back(SaveChoice::Discard);
        fake.openAnswers.push_back(pathOf("game.layout"));
        send(FakePlatform::menu(kCommandOpen));
        // A fatal assertion leaves just this helper, not the test, which is why callers check
        // HasFatalFailure before going on.
        ASSERT_EQ(missingImages(doc()).size(), 1u);
    }
    void showMissingFiles() { send(FakePlatform::menu(commandNamed("&Missing Files..."))); }
};

TEST_F(MissingFilesCommandTest, SaysSoWhenNoImageIsMissing) {
    addFiles({writePng("hero.png", 8, 8)});
    showMissingFiles();
    EXPECT_TRUE(fake.missingFilesShown.empty());
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Every sprite's image is found.");
}

TEST_F(MissingFilesCommandTest, AFileThatDoesNotReadIsRefusedAndTheListShownAgain) {
    openWithHeroGone();
    if (HasFatalFailure()) return;
    // Relinks row 0, then gives an empty choice to the list that comes back after the refusal;
    // hence two lists shown.
    fake.missingFilesChoices = {{MissingFilesAction::RelinkFile, 0}, {}};
    // The path exists again but holds plain text, so the image still counts as missing.
    fake.openAnswers.push_back(writeBytes("hero.png", "not an image"));
    showMissingFiles();
    ASSERT_EQ(fake.missingFilesShown.size(), 2u);
    EXPECT_EQ(fake.missingFilesShown[0],
              (std::vector<std::string>{pathOf("hero.png") + " (hero)"}));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "'" + pathOf("hero.png") + "' is not a readable image.");
    EXPECT_EQ(missingImages(doc()).size(), 1u);
}

TEST_F(MissingFilesCommandTest, AFolderWithoutTheirNamesRelinksNothing) {
    openWithHeroGone();
    if (HasFatalFailure()) return;
    std::filesystem::create_directory(pathOf("empty"));
    const std::size_t depth = undoDepth();
    fake.missingFilesChoices = {{MissingFilesAction::RelinkFolder, -1}, {}};
    fake.openAnswers.push_back(pathOf("empty"));
    showMissingFiles();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text,
              "None of the missing files is a readable image in '" + pathOf("empty") + "'.");
    // A relink that finds nothing must leave no undo step behind.
    EXPECT_EQ(undoDepth(), depth);
}

TEST(MissingFileRow, NamesTheFirstSpriteAndCountsTheOthers) {
    Document doc;
    for (const char* name : {"Walk 1", "Walk 2", "Walk 3"}) {
        SpriteElement e;
        e.name = name;
        doc.elements.push_back(e);
    }
    // The numbers index doc.elements: {1} gives "Walk 2", while {0, 1, 2} names element 0 and
    // counts 3 - 1 = 2 more.
    EXPECT_EQ(missingFileRow(doc, {"a.png", {1}}), "a.png (Walk 2)");
    EXPECT_EQ(missingFileRow(doc, {"a.png", {0, 1, 2}}), "a.png (Walk 1 and 2 more)");
}

class NineSlicePreviewCommandTest : public AppTest {
  protected:
    void preview() { send(FakePlatform::menu(commandNamed("9-Slice &Preview..."))); }
};

TEST_F(NineSlicePreviewCommandTest, ShowsTheSelectedSpritesPictureWithItsBorders) {
    addFiles({writePng("panel.png", 12, 9, {1, 2, 3, 255})});
    // Four different insets, so two swapped sides would fail the comparison below.
    doc().elements[0].borders = AtlasInsets{3, 2, 4, 1};
    preview();
    ASSERT_EQ(fake.nineSlicePreviews.size(), 1u);
    const FakePlatform::NineSliceShown& shown = fake.nineSlicePreviews[0];
    EXPECT_EQ(shown.title, "9-Slice Preview - panel");
    EXPECT_EQ(shown.picture.width, 12);
    EXPECT_EQ(shown.picture.height, 9);
    EXPECT_EQ(shown.picture.pixel(5, 5), (Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(shown.borders, (AtlasInsets{3, 2, 4, 1}));
}

TEST_F(NineSlicePreviewCommandTest, SaysWhyItShowsNothing) {
    struct Case {
        const char* label;
        bool selected;
        std::optional<AtlasInsets> borders;
        bool fileGone;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"nothing selected", false, AtlasInsets{1, 1, 1, 1}, false,
         "Select a sprite with 9-slice borders to see it stretched."},
        {"no borders", true, std::nullopt, false,
         "'panel' has no 9-slice borders: give them in its Borders fields."},
        {"zero borders", true, AtlasInsets{}, false,
         "'panel' has no 9-slice borders: give them in its Borders fields."},
        {"file gone", true, AtlasInsets{1, 1, 1, 1}, true,
         "'" + pathOf("panel.png") + "' is not found."},
    };
    // The passes share one document, which gains another panel sprite each time; back() is the one
    // just added.
    for (const Case& c : cases) {
        addFiles({writePng("panel.png", 12, 9)});
        SpriteElement& sprite = doc().elements.back();
        sprite.borders = c.borders;
        // addFiles leaves the new sprite selected, so the unselected case has to reset the index.
        if (!c.selected) doc().selectedIndex = -1;
        if (c.fileGone) std::filesystem::remove(pathOf("panel.png"));
        // One message is expected per case, so earlier ones must go; the previews are not cleared,
        // as none may appear in the whole loop.
        fake.messages.clear();
        preview();
        EXPECT_TRUE(fake.nineSlicePreviews.empty()) << c.label;
        ASSERT_EQ(fake.messages.size(), 1u) << c.label;
        EXPECT_EQ(fake.messages[0].text, c.message) << c.label;
    }
}

}  // namespace
}  // namespace vorlim::testing
