#include <gtest/gtest.h>

#include <filesystem>

#include "app/keyboard_shortcuts.h"
#include "app/recent_files.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

class StartAndFilesTest : public AppTest {
  protected:
    std::string savedLayout(const std::string& name) {
        if (doc().elements.empty()) addFiles({writePng("a.png", 10, 10)});
        fake.saveAnswers.push_back(pathOf(name));
        send(FakePlatform::menu(kCommandSaveLayout));
        return pathOf(name + ".layout");
    }
    std::vector<std::string> recentMenuTexts(const FakePlatform& platform) {
        std::vector<std::string> texts;
        const auto it = platform.submenus.find(kCommandOpenRecent);
        if (it == platform.submenus.end()) return texts;
        for (const MenuItemSpec& item : it->second) texts.push_back(item.text);
        return texts;
    }
};

TEST_F(StartAndFilesTest, CommandLineOpensALayoutAndAddsImages) {
    const std::string layout = savedLayout("level");
    const std::string extra = writePng("b.png", 20, 10);

    FakePlatform fresh;
    Application started(fresh);
    ASSERT_TRUE(started.start());
    started.openFiles({layout, extra, pathOf("not-an-image.txt")});
    const Document& d = started.editor().doc;
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[0].name, "a");
    EXPECT_EQ(d.elements[1].name, "b");
    EXPECT_EQ(fresh.status[StatusField::Message], "Skipped 1 file: not-an-image.txt (not found)");
    // The added image is a change to the opened layout.
    EXPECT_EQ(fresh.status[StatusField::Document], "level.layout*");
}

TEST_F(StartAndFilesTest, CommandLineLayoutThatIsMissingIsSaidAndNothingOpens) {
    FakePlatform fresh;
    Application started(fresh);
    ASSERT_TRUE(started.start());
    started.openFiles({pathOf("gone.layout")});
    EXPECT_TRUE(started.editor().doc.elements.empty());
    EXPECT_EQ(fresh.status[StatusField::Message], "Skipped 1 file: gone.layout (not found)");
    EXPECT_TRUE(fresh.messages.empty());
}

TEST_F(StartAndFilesTest, RecentFilesSurviveARestartNewestFirstAtMostTen) {
    for (int i = 0; i < 12; ++i) savedLayout("level" + std::to_string(i));
    savedLayout("level3");  // again: moves to the front, listed once

    FakePlatform restarted;
    restarted.storedSettings = fake.storedSettings;
    Application again(restarted);
    ASSERT_TRUE(again.start());
    const std::vector<std::string> texts = recentMenuTexts(restarted);
    ASSERT_EQ(texts.size(), kRecentFileLimit);
    EXPECT_EQ(texts[0], "&1 " + pathOf("level3.layout"));
    EXPECT_EQ(texts[1], "&2 " + pathOf("level11.layout"));
    EXPECT_EQ(texts[9], "&0 " + pathOf("level2.layout"));
    EXPECT_TRUE(restarted.menuEnabled[kCommandOpenRecent]);

    // Choosing an entry opens it, as Open would.
    EXPECT_TRUE(again.handleEvent(FakePlatform::menu(kCommandRecentFile + 1)));
    EXPECT_EQ(restarted.status[StatusField::Document], "level11.layout");
    EXPECT_EQ(again.editor().doc.elements.size(), 1u);
    EXPECT_EQ(recentMenuTexts(restarted)[0], "&1 " + pathOf("level11.layout"));
}

TEST_F(StartAndFilesTest, ARecentFileThatIsGoneIsDroppedAndSaid) {
    const std::string kept = savedLayout("kept");
    const std::string gone = savedLayout("gone & lost");
    std::filesystem::remove(gone);
    EXPECT_EQ(recentMenuTexts(fake)[0], "&1 " + pathOf("gone && lost.layout"));
    send(FakePlatform::menu(kCommandRecentFile));
    EXPECT_EQ(fake.status[StatusField::Message],
              "gone & lost.layout is no longer there (not found)");
    EXPECT_EQ(recentFiles(fake.storedSettings), std::vector<std::string>{kept});
    EXPECT_TRUE(fake.savePrompts.empty());
}

TEST_F(StartAndFilesTest, EachDialogStartsInTheFolderLastUsedForItsKind) {
    const std::filesystem::path art = dir / "art";
    const std::filesystem::path levels = dir / "levels";
    const std::filesystem::path out = dir / "out";
    for (const auto& folder : {art, levels, out}) std::filesystem::create_directory(folder);
    const std::string png = writePng("art/a.png", 10, 10);

    addFiles({png});
    fake.saveAnswers.push_back((levels / "one").string());
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.saveAnswers.push_back((out / "sheet").string());
    send(FakePlatform::menu(kCommandExport));
    EXPECT_EQ(fake.dialogs[0].folder, "");  // the first choice of each kind
    EXPECT_EQ(fake.dialogs[1].folder, "");
    EXPECT_EQ(fake.dialogs[2].folder, "");

    FakePlatform restarted;
    restarted.storedSettings = fake.storedSettings;
    Application again(restarted);
    ASSERT_TRUE(again.start());
    again.handleEvent(FakePlatform::click(addButton));
    again.handleEvent(FakePlatform::menu(kCommandOpen));
    again.handleEvent(FakePlatform::menu(kCommandSaveLayout));
    ASSERT_EQ(restarted.dialogs.size(), 3u);
    EXPECT_EQ(restarted.dialogs[0].folder, art.string());
    EXPECT_EQ(restarted.dialogs[1].folder, levels.string());
    EXPECT_EQ(restarted.dialogs[2].folder, levels.string());
}

TEST_F(StartAndFilesTest, KeyboardShortcutsListsEveryBoundKey) {
    send(FakePlatform::menu(kCommandKeyboardShortcuts));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Keyboard Shortcuts");
    for (const auto& [keys, command] : fake.shortcuts) {
        EXPECT_NE(fake.messages[0].text.find(keys), std::string::npos) << keys;
    }
    EXPECT_NE(fake.messages[0].text.find("Arrow keys"), std::string::npos);
}

}  // namespace
}  // namespace vorlim::testing
