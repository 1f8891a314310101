#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/commands.h"
#include "app/keyboard_shortcuts.h"
#include "app_fixture.h"

namespace vorlim::testing {
namespace {

bool isSeparator(const Command& command) {
    return *command.caption == '\0';
}

TEST(Commands, EachNumberAndEachKeyBelongsToOneCommand) {
    std::set<int> ids;
    std::set<std::string> keys;
    for (const Command& command : commands()) {
        if (isSeparator(command)) {
            EXPECT_EQ(command.id, 0);
            EXPECT_STREQ(command.keys, "");
            continue;
        }
        EXPECT_TRUE(ids.insert(command.id).second) << command.caption;
        EXPECT_NE(command.id, 0) << command.caption;
        // The recent files' numbers follow kCommandRecentFile.
        EXPECT_FALSE(command.id >= kCommandRecentFile && command.id < kCommandRecentFile + 10)
            << command.caption;
        // Either it runs something or it opens a submenu.
        EXPECT_NE(command.run == nullptr, !command.submenu) << command.caption;
        for (const char* key : {command.keys, command.otherKeys}) {
            if (*key != '\0') {
                EXPECT_TRUE(keys.insert(key).second) << key;
            }
        }
        EXPECT_TRUE(*command.otherKeys == '\0' || *command.keys != '\0') << command.caption;
        EXPECT_EQ(std::string(command.caption).find('\t'), std::string::npos) << command.caption;
    }
}

// The items of the window as it was first made: their texts exactly, no key added to those that
// had none, in their order within their menus; the menus in their order.
TEST(Commands, TheFirstItemsKeepTheirTextsAndOrder) {
    struct Item {
        const char* menu;
        int id;
        const char* text;
    };
    const Item first[] = {
        {"File", 1, "&New"},
        {"File", 2, "&Open..."},
        {"File", 3, "&Save Layout..."},
        {"File", 5, "&Export Spritesheet..."},
        {"File", 7, "E&xit"},
        {"Edit", 9, "&Undo\tCtrl+Z"},
        {"Edit", 10, "&Redo\tCtrl+Y"},
        {"View", 12, "&Grid"},
        {"Canvas", 15, "512 x 512"},
        {"Canvas", 16, "1024 x 1024"},
        {"Canvas", 17, "2048 x 2048"},
        {"Canvas", 18, "4096 x 4096"},
        {"Help", 13, "&About..."},
    };
    const std::vector<MenuSpec> menus = menuBarOf(commands());
    std::vector<std::string> titles;
    for (const MenuSpec& menu : menus) titles.push_back(menu.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Canvas", "Help"}));
    std::size_t next = 0;
    for (const MenuSpec& menu : menus) {
        std::size_t separators = 0;
        for (const MenuItemSpec& item : menu.items) {
            if (item.command == 0) ++separators;
            if (next < std::size(first) && item.command == first[next].id) {
                EXPECT_EQ(menu.title, first[next].menu) << item.text;
                EXPECT_EQ(item.text, first[next].text);
                ++next;
            }
        }
        // New, Open and Save Layout, then Export, then Exit, each group apart.
        if (menu.title == "File") {
            EXPECT_GE(separators, 2u);
        }
    }
    EXPECT_EQ(next, std::size(first)) << "missing or out of order: " << first[next].text;
}

using CommandsInTheWindowTest = AppTest;

TEST_F(CommandsInTheWindowTest, EveryKeyIsBoundShownAndListed) {
    std::vector<std::pair<std::string, int>> expected;
    const std::string listed = keyboardShortcutsText();
    for (const Command& command : commands()) {
        for (const char* key : {command.keys, command.otherKeys}) {
            if (*key == '\0') continue;
            expected.emplace_back(key, command.id);
            EXPECT_NE(listed.find(key), std::string::npos) << key;
        }
    }
    EXPECT_EQ(fake.shortcuts, expected);
    // Each item shows its own keys after a tab, and only those.
    for (const MenuSpec& menu : fake.menus) {
        for (const MenuItemSpec& item : menu.items) {
            const auto command =
                std::find_if(commands().begin(), commands().end(),
                             [&](const Command& c) { return c.id == item.command; });
            ASSERT_NE(command, commands().end());
            const std::size_t tab = item.text.find('\t');
            const std::string shown = tab == std::string::npos ? "" : item.text.substr(tab + 1);
            EXPECT_EQ(shown, command->keys) << item.text;
        }
    }
    // The Keyboard Shortcuts box lists each command with keys once, by its caption.
    EXPECT_NE(listed.find("Ctrl+O - Open Project...\r\n"), std::string::npos);
    EXPECT_NE(listed.find("Ctrl++ or Ctrl+= - Zoom In\r\n"), std::string::npos);
    EXPECT_NE(listed.find("Ctrl+N - New Project\r\n"), std::string::npos);
}

TEST_F(CommandsInTheWindowTest, EachMenuItemRunsItsOwnCommand) {
    struct Case {
        int command;
        std::string call;  // a change only that command makes
    };
    const Case cases[] = {
        {kCommandGrid, "setMenuChecked 12 0"},
        {kCommandCanvas2048, "setMenuChecked 17 1"},
        {kCommandStatusBar, "setMenuChecked 31 1"},
        {kCommandFindSprite, "setVisible 14 1"},
    };
    for (const Case& c : cases) {
        fake.calls.clear();
        EXPECT_TRUE(send(FakePlatform::menu(c.command)));
        EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), c.call), fake.calls.end())
            << c.command;
    }
    // A number no command has changes nothing.
    fake.calls.clear();
    EXPECT_TRUE(send(FakePlatform::menu(kFirstGivenCommand + 999)));
    EXPECT_TRUE(fake.messages.empty());
    send(FakePlatform::menu(kCommandKeyboardShortcuts));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Keyboard Shortcuts");
}

}  // namespace
}  // namespace vorlim::testing
