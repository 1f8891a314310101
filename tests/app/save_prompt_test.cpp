#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/atlas_panel.h"
#include "app/save_prompt.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

class SavePromptTest : public AppTest {
  protected:
    Event closeEvent() {
        Event close;
        close.kind = EventKind::WindowClose;
        return close;
    }
    std::string shownName() { return fake.status[StatusField::Document]; }
    // One sprite, saved to `name` (a layout, or a project for a .vorlim name), then moved by an
    // arrow key: an unsaved change.
    void savedThenEdited(const std::string& name = "level.layout") {
        addFiles({writePng("a.png", 10, 10)});
        fake.saveAnswers.push_back(pathOf(name));
        const bool project = name.ends_with(".vorlim");
        send(FakePlatform::menu(project ? kCommandSaveProjectAs : kCommandSaveLayout));
        ASSERT_EQ(shownName(), name);
        send(FakePlatform::control(canvasView, ControlEventType::LeftButtonDown));
        send(FakePlatform::control(canvasView, ControlEventType::LeftButtonUp));
        Event nudge = FakePlatform::control(canvasView, ControlEventType::Nudge);
        nudge.x = 1;
        send(nudge);
        send(FakePlatform::control(canvasView, ControlEventType::NudgeEnd));
    }
};

// The status bar names the document and marks unsaved changes.
TEST_F(SavePromptTest, TheStatusBarNamesTheDocumentThroughOpenEditSaveAndNew) {
    EXPECT_EQ(shownName(), "Untitled");
    savedThenEdited();
    EXPECT_EQ(shownName(), "level.layout*");
    send(FakePlatform::menu(kCommandUndo));  // back to what the file holds
    EXPECT_EQ(shownName(), "level.layout");
    send(FakePlatform::menu(kCommandRedo));
    fake.saveAnswers.push_back(pathOf("other.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    EXPECT_EQ(shownName(), "other.layout");

    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandNew));
    EXPECT_EQ(shownName(), "Untitled");
    addFiles({writePng("b.png", 10, 10)});
    EXPECT_EQ(shownName(), "Untitled*");

    fake.saveChoices.push_back(SaveChoice::Discard);
    fake.openAnswers.push_back(pathOf("level.layout"));
    send(FakePlatform::menu(kCommandOpen));
    EXPECT_EQ(shownName(), "level.layout");
    // A typed name counts before the field is left.
    send(fake.userHighlights(0));
    send(fake.userTypes(nameField, "renamed"));
    EXPECT_EQ(shownName(), "level.layout*");
}

// Each way of leaving the document, with each answer; Save writes the project in place.
TEST_F(SavePromptTest, EveryLeavingAsksAndHonoursEachAnswer) {
    struct Case {
        const char* name;
        Event leaving;
        SaveChoice answer;
        bool ends;        // the loop ends (close and Exit)
        bool replaced;    // the document was replaced
        bool savedFirst;  // the file on disk holds the edit
    };
    const Event close = closeEvent();
    const Event exit = FakePlatform::menu(kCommandExit);
    const Event open = FakePlatform::menu(kCommandOpen);
    const Event openProject = FakePlatform::menu(kCommandOpenProject);
    const Case cases[] = {
        {"close, Cancel", close, SaveChoice::Cancel, false, false, false},
        {"close, Discard", close, SaveChoice::Discard, true, false, false},
        {"close, Save", close, SaveChoice::Save, true, false, true},
        {"Exit, Cancel", exit, SaveChoice::Cancel, false, false, false},
        {"Exit, Discard", exit, SaveChoice::Discard, true, false, false},
        {"Exit, Save", exit, SaveChoice::Save, true, false, true},
        {"Open, Cancel", open, SaveChoice::Cancel, false, false, false},
        {"Open, Discard", open, SaveChoice::Discard, false, true, false},
        {"Open, Save", open, SaveChoice::Save, false, true, true},
        {"Open Project, Cancel", openProject, SaveChoice::Cancel, false, false, false},
        {"Open Project, Discard", openProject, SaveChoice::Discard, false, true, false},
        {"Open Project, Save", openProject, SaveChoice::Save, false, true, true},
    };
    for (const Case& c : cases) {
        FakePlatform caseFake;
        Application caseApp(caseFake);
        ASSERT_TRUE(caseApp.start());
        const std::string png = writePng("a.png", 10, 10);
        const std::string project = pathOf(std::string(c.name) + ".vorlim");
        caseFake.openManyAnswers.push_back({png});
        caseApp.handleEvent(FakePlatform::click(addButton));
        caseFake.saveAnswers.push_back(project);
        caseApp.handleEvent(FakePlatform::menu(kCommandSaveProjectAs));
        const auto savedSize = std::filesystem::file_size(project);
        caseApp.handleEvent(caseFake.userHighlights(0));
        caseApp.handleEvent(caseFake.userTypes(nameField, "a much longer name"));
        caseApp.handleEvent(caseFake.userLeaves(nameField));

        caseFake.saveChoices.push_back(c.answer);
        caseFake.openAnswers.push_back(project);
        const std::size_t dialogs = caseFake.dialogs.size();
        const bool goOn = caseApp.handleEvent(c.leaving);
        ASSERT_EQ(caseFake.savePrompts.size(), 1u) << c.name;
        EXPECT_EQ(caseFake.savePrompts[0].text,
                  "Save changes to " + std::string(c.name) + ".vorlim?")
            << c.name;
        EXPECT_EQ(goOn, !c.ends) << c.name;
        EXPECT_EQ(std::filesystem::file_size(project) != savedSize, c.savedFirst) << c.name;
        // The save asked for no file name; only an Open asked which file.
        EXPECT_EQ(caseFake.dialogs.size(), dialogs + (c.replaced ? 1 : 0)) << c.name;
        EXPECT_TRUE(caseFake.messages.empty()) << c.name;
        const Document& d = caseApp.editor().doc;
        ASSERT_EQ(d.elements.size(), 1u) << c.name;
        EXPECT_EQ(d.elements[0].name, c.replaced && !c.savedFirst ? "a" : "a much longer name")
            << c.name;
    }
}

TEST_F(SavePromptTest, NothingChangedLeavesWithoutAsking) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_TRUE(fake.savePrompts.empty());

    FakePlatform fresh;
    Application freshApp(fresh);
    ASSERT_TRUE(freshApp.start());
    EXPECT_FALSE(freshApp.handleEvent(FakePlatform::menu(kCommandExit)));
    EXPECT_TRUE(fresh.savePrompts.empty());
}

TEST_F(SavePromptTest, SavingANewDocumentAsksWhereAndCancelThereKeepsTheWindow) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveChoices = {SaveChoice::Save, SaveChoice::Save};
    EXPECT_TRUE(send(closeEvent()));  // the save dialog was cancelled
    ASSERT_EQ(fake.savePrompts.size(), 1u);
    EXPECT_EQ(fake.savePrompts[0].title, "Confirm");
    EXPECT_EQ(fake.savePrompts[0].text, "Save changes to Untitled?");
    EXPECT_EQ(fake.dialogs.back().title, "Save Project");

    fake.saveAnswers.push_back(pathOf("fresh"));
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_TRUE(std::filesystem::exists(pathOf("fresh.vorlim")));
}

TEST_F(SavePromptTest, AFailedSaveKeepsTheWindowAndSaysWhy) {
    savedThenEdited("level.vorlim");
    std::filesystem::remove(pathOf("level.vorlim"));
    std::filesystem::create_directory(pathOf("level.vorlim"));  // cannot be replaced by a file
    fake.saveChoices.push_back(SaveChoice::Save);
    EXPECT_TRUE(send(FakePlatform::menu(kCommandExit)));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(
        fake.messages[0].text.rfind("Could not create the file:\r\n" + pathOf("level.vorlim"), 0),
        0u)
        << fake.messages[0].text;
}

// A layout is no project: Save in the prompt asks where to save one.
TEST_F(SavePromptTest, SaveForALayoutAsksWhereToSaveTheProject) {
    savedThenEdited();
    fake.saveChoices.push_back(SaveChoice::Save);
    fake.saveAnswers.push_back(pathOf("level"));
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_EQ(fake.dialogs.back().title, "Save Project");
    EXPECT_TRUE(std::filesystem::exists(pathOf("level.vorlim")));
}

// An arrow key still held when the window closes: its move is part of what is asked about.
TEST_F(SavePromptTest, AHeldArrowKeyCountsAsAChange) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandSaveLayout));
    Event nudge = FakePlatform::control(canvasView, ControlEventType::Nudge);
    nudge.x = 1;
    send(nudge);
    fake.saveChoices.push_back(SaveChoice::Cancel);
    EXPECT_TRUE(send(closeEvent()));
    EXPECT_EQ(fake.savePrompts.size(), 1u);
}

// A project holds the Atlas tab's settings and the canvas size too: changing them is unsaved
// work, and Save in the prompt writes the project again.
TEST_F(SavePromptTest, AProjectsSettingsAndCanvasCountAndSaveWritesTheProject) {
    addFiles({writePng("a.png", 10, 10)});
    fake.saveAnswers.push_back(pathOf("game.vorlim"));
    send(FakePlatform::menu(kCommandSaveProjectAs));
    ASSERT_EQ(shownName(), "game.vorlim");
    const auto written = std::filesystem::last_write_time(pathOf("game.vorlim"));

    send(FakePlatform::menu(kCommandCanvas2048));
    EXPECT_EQ(shownName(), "game.vorlim*");
    send(FakePlatform::menu(kCommandCanvas1024));
    EXPECT_EQ(shownName(), "game.vorlim");

    int padding = kNoControl;
    for (const AtlasField& field : atlasFields()) {
        if (field.key == "padding") padding = field.id;
    }
    ASSERT_NE(padding, kNoControl);
    send(fake.userTypes(padding, "4"));
    send(fake.userLeaves(padding));
    EXPECT_EQ(shownName(), "game.vorlim*");

    fake.saveChoices.push_back(SaveChoice::Save);
    EXPECT_FALSE(send(closeEvent()));
    ASSERT_EQ(fake.savePrompts.size(), 1u);
    EXPECT_EQ(fake.savePrompts[0].text, "Save changes to game.vorlim?");
    EXPECT_NE(std::filesystem::last_write_time(pathOf("game.vorlim")), written);
    std::ifstream in(pathOf("game.vorlim"));
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("\"padding\": 4"), std::string::npos) << saved;
}

// A layout keeps neither: a canvas size change is no unsaved work in it.
TEST_F(SavePromptTest, ALayoutsCanvasSizeIsNotInIt) {
    savedThenEdited();
    send(FakePlatform::menu(kCommandUndo));
    send(FakePlatform::menu(kCommandCanvas2048));
    EXPECT_EQ(shownName(), "level.layout");
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_TRUE(fake.savePrompts.empty());
}

}  // namespace
}  // namespace vorlim::testing
