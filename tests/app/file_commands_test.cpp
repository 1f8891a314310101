#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands.h"
#include "app_fixture.h"
#include "canvas/canvas_render.h"

namespace vorlim::testing {
namespace {

class FileCommandsTest : public AppTest {
  protected:
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static std::vector<std::pair<std::string, std::string>> filtersOf(
        const FakePlatform::Dialog& d) {
        std::vector<std::pair<std::string, std::string>> filters;
        for (const FileFilter& f : d.filters) filters.emplace_back(f.text, f.patterns);
        return filters;
    }
    // Layouts first, then every file, and nothing else.
    void expectLayoutDialog(const FakePlatform::Dialog& d, const std::string& title) {
        EXPECT_EQ(d.title, title);
        EXPECT_EQ(d.initialName, "");
        EXPECT_EQ(filtersOf(d), (std::vector<std::pair<std::string, std::string>>{
                                    {"SpriteSheet Layout", "*.layout"}, {"All Files", "*.*"}}));
    }
    void expectProjectDialog(const FakePlatform::Dialog& d, const std::string& title) {
        EXPECT_EQ(d.title, title);
        EXPECT_EQ(filtersOf(d), (std::vector<std::pair<std::string, std::string>>{
                                    {"Atlas Projects", "*.vorlim"}, {"All Files", "*.*"}}));
    }
    void makeUnsavedChange() {
        send(fake.userHighlights(0));
        send(fake.userTypes(nameField, "renamed"));
        send(fake.userLeaves(nameField));
    }
};

// New asks its own question, unsaved changes or not; New Project asks to save them instead.
TEST_F(FileCommandsTest, NewAlwaysAsksConfirmAndNewProjectOffersToSave) {
    addFiles({writePng("a.png", 10, 10)});
    fake.yesNoAnswers.push_back(false);
    send(FakePlatform::menu(kCommandNew));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Confirm");
    EXPECT_TRUE(fake.savePrompts.empty());
    EXPECT_EQ(doc().elements.size(), 1u);

    const auto newProject =
        std::find_if(commands().begin(), commands().end(),
                     [](const Command& c) { return std::string(c.keys) == "Ctrl+N"; });
    ASSERT_NE(newProject, commands().end());
    fake.saveChoices.push_back(SaveChoice::Cancel);
    send(FakePlatform::menu(newProject->id));
    EXPECT_EQ(fake.savePrompts.size(), 1u);
    EXPECT_EQ(doc().elements.size(), 1u);
    fake.saveChoices.push_back(SaveChoice::Discard);
    send(FakePlatform::menu(newProject->id));
    EXPECT_TRUE(doc().elements.empty());
    // Nothing left to lose: no question at all.
    send(FakePlatform::menu(newProject->id));
    EXPECT_EQ(fake.savePrompts.size(), 2u);
    EXPECT_EQ(fake.messages.size(), 1u);
}

TEST_F(FileCommandsTest, ProjectsGoThroughTheirOwnDialogsAndSaveInPlace) {
    addFiles({writePng("a.png", 10, 10)});
    // Save Project without a project file asks where, as Save Project As.
    fake.saveAnswers.push_back(pathOf("game"));
    send(FakePlatform::menu(kCommandSaveProject));
    expectProjectDialog(fake.dialogs.back(), "Save Project");
    EXPECT_EQ(fake.dialogs.back().kind, "save");
    ASSERT_TRUE(std::filesystem::exists(pathOf("game.vorlim")));
    EXPECT_EQ(fake.status[StatusField::Document], "game.vorlim");

    makeUnsavedChange();
    EXPECT_EQ(fake.status[StatusField::Document], "game.vorlim*");
    const std::size_t dialogs = fake.dialogs.size();
    send(FakePlatform::menu(kCommandSaveProject));
    EXPECT_EQ(fake.dialogs.size(), dialogs);
    EXPECT_NE(readFile(pathOf("game.vorlim")).find("renamed"), std::string::npos);
    EXPECT_EQ(fake.status[StatusField::Document], "game.vorlim");
    EXPECT_TRUE(fake.messages.empty());

    fake.openAnswers.push_back(pathOf("game.vorlim"));
    send(FakePlatform::menu(kCommandOpenProject));
    expectProjectDialog(fake.dialogs.back(), "Open Project");
    EXPECT_EQ(fake.dialogs.back().kind, "open");
    ASSERT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(doc().elements[0].name, "renamed");
    EXPECT_EQ(fake.title, "Vorlim Spritesheet Generator (v1.2)");
}

// Save Project As asks before replacing a file other than the project's own.
TEST_F(FileCommandsTest, SaveProjectAsAsksBeforeReplacingAnotherFile) {
    addFiles({writePng("a.png", 10, 10)});
    const std::string other = writeBytes("other.vorlim", "kept");
    fake.saveAnswers.push_back(other);
    fake.yesNoAnswers.push_back(false);
    send(FakePlatform::menu(kCommandSaveProjectAs));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "other.vorlim already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(fake.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(readFile(other), "kept");

    fake.saveAnswers.push_back(other);
    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandSaveProjectAs));
    EXPECT_NE(readFile(other).find("\"sprites\""), std::string::npos);
    // Its own file again: no question.
    fake.saveAnswers.push_back(other);
    send(FakePlatform::menu(kCommandSaveProjectAs));
    EXPECT_EQ(fake.messages.size(), 2u);
}

TEST_F(FileCommandsTest, NewAnsweredNoChangesNothing) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.yesNoAnswers.push_back(false);
    send(FakePlatform::menu(kCommandNew));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Confirm");
    EXPECT_EQ(fake.messages[0].text, "Start a new project? All unsaved changes will be lost.");
    EXPECT_EQ(fake.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fake.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_TRUE(fake.menuEnabled[kCommandUndo]);
}

TEST_F(FileCommandsTest, NewAnsweredYesEmptiesAndKeepsTheCanvasSize) {
    send(FakePlatform::menu(kCommandCanvas2048));
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandNew));
    EXPECT_TRUE(doc().elements.empty());
    EXPECT_TRUE(doc().imageCache.empty());
    EXPECT_EQ(doc().canvasWidth, 2048);
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_FALSE(fake.at(propertyFrame).visible);
    EXPECT_FALSE(fake.at(deleteButton).enabled);
    EXPECT_FALSE(fake.menuEnabled[kCommandUndo]);
    EXPECT_FALSE(fake.menuEnabled[kCommandRedo]);
    EXPECT_EQ(fake.shownPicture->pixel(20, 20), kCanvasBackground);
}

TEST_F(FileCommandsTest, SaveAppliesTheExtensionRule) {
    struct Case {
        std::string chosen;
        std::string written;
    };
    const Case cases[] = {
        {"level1", "level1.layout"},        {"level1.txt", "level1.txt.layout"},
        {"level1.LAYOUT", "level1.LAYOUT"}, {".layout", ".layout.layout"},
        {"x.vorlim", "x.vorlim.layout"},
    };
    addFiles({writePng("a.png", 10, 10)});
    for (const Case& c : cases) {
        fake.saveAnswers.push_back(pathOf(c.chosen));
        send(FakePlatform::menu(kCommandSaveLayout));
        EXPECT_TRUE(std::filesystem::exists(pathOf(c.written))) << c.chosen;
    }
    expectLayoutDialog(fake.dialogs.back(), "Save Layout");
    EXPECT_EQ(fake.dialogs.back().kind, "save");
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(FileCommandsTest, SaveThenEditThenOpenRestoresAndResetsUndo) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    const std::string saved = readFile(pathOf("level.layout"));
    EXPECT_FALSE(saved.empty());

    send(fake.userTypes(nameField, "renamed"));
    send(fake.userLeaves(nameField));
    fake.saveChoices.push_back(SaveChoice::Discard);
    fake.openAnswers.push_back(pathOf("level.layout"));
    send(FakePlatform::menu(kCommandOpen));
    EXPECT_EQ(fake.savePrompts.size(), 1u);
    expectLayoutDialog(fake.dialogs.back(), "Load Layout");
    EXPECT_EQ(fake.dialogs.back().kind, "open");
    ASSERT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(doc().elements[0].name, "a");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" a"}));
    EXPECT_FALSE(fake.menuEnabled[kCommandUndo]);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(FileCommandsTest, OpenCancelledWhileItsImagesDecodeChangesNothing) {
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) paths.push_back(writePng(std::to_string(i) + ".png", 8, 8));
    addFiles(paths);
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    send(fake.userTypes(nameField, "renamed"));
    send(fake.userLeaves(nameField));
    const ElementList before = doc().elements;
    const std::vector<std::string> rowsBefore = rowTexts();
    const std::deque<std::string> undoBefore = app.editor().history.undoStack;

    fake.cancelAfterSteps = 3;
    fake.saveChoices.push_back(SaveChoice::Discard);
    fake.openAnswers.push_back(pathOf("level.layout"));
    send(FakePlatform::menu(kCommandOpen));
    EXPECT_EQ(fake.progressLabels.back(), "Loading the layout's images...");
    ASSERT_EQ(doc().elements.size(), before.size());
    EXPECT_EQ(doc().elements[7].name, "renamed");
    EXPECT_EQ(doc().elements[7].selected, 1);
    EXPECT_EQ(rowTexts(), rowsBefore);
    EXPECT_EQ(app.editor().history.undoStack, undoBefore);
    EXPECT_TRUE(fake.messages.empty());

    // Undo cancelled the same way keeps the stacks and the document.
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(app.editor().history.undoStack, undoBefore);
    EXPECT_EQ(doc().elements[7].name, "renamed");
}

TEST_F(FileCommandsTest, EmptyDocumentSavesZeroBytesAndOpeningThatChangesNothing) {
    fake.saveAnswers.push_back(pathOf("empty.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    ASSERT_TRUE(std::filesystem::exists(pathOf("empty.layout")));
    EXPECT_EQ(std::filesystem::file_size(pathOf("empty.layout")), 0u);

    addFiles({writePng("a.png", 10, 10)});
    const std::size_t depth = undoDepth();
    fake.saveChoices.assign(4, SaveChoice::Discard);
    for (const std::string& path :
         {pathOf("empty.layout"), pathOf("missing.layout"), dir.string(), std::string()}) {
        fake.openAnswers.push_back(path);
        send(FakePlatform::menu(kCommandOpen));
        EXPECT_EQ(doc().elements.size(), 1u) << path;
    }
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(FileCommandsTest, UnreadableFileShowsTheReadError) {
    // A sparse file beyond what the reader accepts: it exists, yet cannot be read.
    const std::string path = writeBytes("huge.layout", "x\r\n");
    std::filesystem::resize_file(path, (std::uintmax_t{1} << 31) + 1);
    addFiles({writePng("a.png", 10, 10)});
    fake.saveChoices.push_back(SaveChoice::Discard);
    fake.openAnswers.push_back(path);
    send(FakePlatform::menu(kCommandOpen));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_EQ(fake.messages[0].text, "Could not read the file.");
    EXPECT_EQ(doc().elements.size(), 1u);
}

TEST_F(FileCommandsTest, SaveFailureShowsTheCreateError) {
    fake.saveAnswers.push_back(pathOf("no-such-folder/level.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_EQ(fake.messages[0].text, "Could not create the file.");
    EXPECT_EQ(fake.messages[0].buttons, MessageButtons::Ok);
}

TEST_F(FileCommandsTest, CancelledDialogsDoNothing) {
    addFiles({writePng("a.png", 10, 10)});
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.saveChoices.push_back(SaveChoice::Discard);
    send(FakePlatform::menu(kCommandOpen));
    send(FakePlatform::menu(kCommandExport));
    EXPECT_EQ(fake.dialogs.size(), 4u);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace vorlim::testing
