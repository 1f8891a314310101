#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/atlas_panel.h"
#include "app/save_prompt.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

constexpr const char* kPlainTitle = "Vorlim Spritesheet Generator (v1.2)";

class SavePromptTest : public AppTest {
  protected:
    Event closeEvent() {
        Event close;
        close.kind = EventKind::WindowClose;
        return close;
    }
    // One sprite, saved to level.layout, then moved by an arrow key: an unsaved change.
    void savedThenEdited() {
        addFiles({writePng("a.png", 10, 10)});
        fake.saveAnswers.push_back(pathOf("level"));
        send(FakePlatform::menu(kCommandSaveLayout));
        ASSERT_EQ(fake.title, "level.layout - " + std::string(kPlainTitle));
        send(FakePlatform::control(canvasView, ControlEventType::LeftButtonDown));
        send(FakePlatform::control(canvasView, ControlEventType::LeftButtonUp));
        Event nudge = FakePlatform::control(canvasView, ControlEventType::Nudge);
        nudge.x = 1;
        send(nudge);
        send(FakePlatform::control(canvasView, ControlEventType::NudgeEnd));
    }
};

TEST_F(SavePromptTest, TitleFollowsOpenEditSaveAndNew) {
    EXPECT_EQ(fake.title, kPlainTitle);
    savedThenEdited();
    EXPECT_EQ(fake.title, "level.layout* - " + std::string(kPlainTitle));
    send(FakePlatform::menu(kCommandUndo));  // back to what the file holds
    EXPECT_EQ(fake.title, "level.layout - " + std::string(kPlainTitle));
    send(FakePlatform::menu(kCommandRedo));
    fake.saveAnswers.push_back(pathOf("other.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    EXPECT_EQ(fake.title, "other.layout - " + std::string(kPlainTitle));

    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandNew));
    EXPECT_EQ(fake.title, kPlainTitle);

    fake.openAnswers.push_back(pathOf("level.layout"));
    send(FakePlatform::menu(kCommandOpen));
    EXPECT_EQ(fake.title, "level.layout - " + std::string(kPlainTitle));
    // A typed name counts before the field is left.
    send(fake.userHighlights(0));
    send(fake.userTypes(nameField, "renamed"));
    EXPECT_EQ(fake.title, "level.layout* - " + std::string(kPlainTitle));
}

// Each way of leaving the document, with each answer.
TEST_F(SavePromptTest, EveryLeavingAsksAndHonoursEachAnswer) {
    struct Case {
        const char* name;
        Event leaving;
        SaveChoice answer;
        bool ends;        // the loop ends (close and Exit)
        bool replaced;    // the document was replaced or emptied
        bool savedFirst;  // the file on disk holds the edit
    };
    const Event close = closeEvent();
    const Case cases[] = {
        {"close, Cancel", close, SaveChoice::Cancel, false, false, false},
        {"close, Discard", close, SaveChoice::Discard, true, false, false},
        {"close, Save", close, SaveChoice::Save, true, false, true},
        {"Exit, Cancel", FakePlatform::menu(kCommandExit), SaveChoice::Cancel, false, false, false},
        {"Exit, Discard", FakePlatform::menu(kCommandExit), SaveChoice::Discard, true, false,
         false},
        {"Exit, Save", FakePlatform::menu(kCommandExit), SaveChoice::Save, true, false, true},
        {"New, Cancel", FakePlatform::menu(kCommandNew), SaveChoice::Cancel, false, false, false},
        {"New, Discard", FakePlatform::menu(kCommandNew), SaveChoice::Discard, false, true, false},
        {"New, Save", FakePlatform::menu(kCommandNew), SaveChoice::Save, false, true, true},
        {"Open, Cancel", FakePlatform::menu(kCommandOpen), SaveChoice::Cancel, false, false, false},
        {"Open, Discard", FakePlatform::menu(kCommandOpen), SaveChoice::Discard, false, true,
         false},
        {"Open, Save", FakePlatform::menu(kCommandOpen), SaveChoice::Save, false, true, true},
    };
    for (const Case& c : cases) {
        FakePlatform caseFake;
        Application caseApp(caseFake);
        ASSERT_TRUE(caseApp.start());
        const std::string png = writePng("a.png", 10, 10);
        const std::string layout = pathOf(std::string(c.name) + ".layout");
        caseFake.openManyAnswers.push_back({png});
        caseApp.handleEvent(FakePlatform::click(addButton));
        caseFake.saveAnswers.push_back(layout);
        caseApp.handleEvent(FakePlatform::menu(kCommandSaveLayout));
        const auto savedSize = std::filesystem::file_size(layout);
        caseApp.handleEvent(caseFake.userHighlights(0));
        caseApp.handleEvent(caseFake.userTypes(nameField, "a much longer name"));
        caseApp.handleEvent(caseFake.userLeaves(nameField));

        caseFake.saveChoices.push_back(c.answer);
        caseFake.openAnswers.push_back(layout);
        const bool goOn = caseApp.handleEvent(c.leaving);
        ASSERT_EQ(caseFake.savePrompts.size(), 1u) << c.name;
        EXPECT_EQ(caseFake.savePrompts[0].text,
                  "Save changes to " + std::string(c.name) + ".layout?")
            << c.name;
        EXPECT_EQ(goOn, !c.ends) << c.name;
        EXPECT_EQ(std::filesystem::file_size(layout) != savedSize, c.savedFirst) << c.name;
        // New's own question is not asked on top of the prompt.
        EXPECT_TRUE(caseFake.messages.empty()) << c.name;
        const Document& d = caseApp.editor().doc;
        if (c.leaving.source == kCommandNew && c.replaced) {
            EXPECT_TRUE(d.elements.empty()) << c.name;
        } else if (c.leaving.source == kCommandOpen && c.replaced) {
            ASSERT_EQ(d.elements.size(), 1u) << c.name;
            EXPECT_EQ(d.elements[0].name, c.savedFirst ? "a much longer name" : "a") << c.name;
        } else {
            ASSERT_EQ(d.elements.size(), 1u) << c.name;
            EXPECT_EQ(d.elements[0].name, "a much longer name") << c.name;
        }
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
    EXPECT_EQ(fake.dialogs.back().title, "Save Layout");

    fake.saveAnswers.push_back(pathOf("fresh"));
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_TRUE(std::filesystem::exists(pathOf("fresh.layout")));
}

TEST_F(SavePromptTest, AFailedSaveKeepsTheWindowAndSaysWhy) {
    savedThenEdited();
    std::filesystem::remove(pathOf("level.layout"));
    std::filesystem::create_directory(pathOf("level.layout"));  // cannot be replaced by a file
    fake.saveChoices.push_back(SaveChoice::Save);
    EXPECT_TRUE(send(FakePlatform::menu(kCommandExit)));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Could not create the file.");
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
    send(FakePlatform::menu(kCommandSaveLayout));
    ASSERT_EQ(fake.title, "game.vorlim - " + std::string(kPlainTitle));
    const auto written = std::filesystem::last_write_time(pathOf("game.vorlim"));

    send(FakePlatform::menu(kCommandCanvas2048));
    EXPECT_EQ(fake.title, "game.vorlim* - " + std::string(kPlainTitle));
    send(FakePlatform::menu(kCommandCanvas1024));
    EXPECT_EQ(fake.title, "game.vorlim - " + std::string(kPlainTitle));

    int padding = kNoControl;
    for (const AtlasField& field : atlasFields()) {
        if (field.key == "padding") padding = field.id;
    }
    ASSERT_NE(padding, kNoControl);
    send(fake.userTypes(padding, "4"));
    send(fake.userLeaves(padding));
    EXPECT_EQ(fake.title, "game.vorlim* - " + std::string(kPlainTitle));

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
    EXPECT_EQ(fake.title, "level.layout - " + std::string(kPlainTitle));
    EXPECT_FALSE(send(closeEvent()));
    EXPECT_TRUE(fake.savePrompts.empty());
}

}  // namespace
}  // namespace vorlim::testing
