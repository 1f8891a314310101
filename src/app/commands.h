#pragma once

#include <string>
#include <vector>

#include "app/gui_platform.h"

namespace vorlim {

struct AppContext;

// The numbers menu commands arrive with, for the commands the program refers to by name.
enum MenuCommand : int {
    kCommandNew = 1,
    kCommandOpen = 2,
    kCommandSaveLayout = 3,
    kCommandExport = 5,
    kCommandExit = 7,
    kCommandUndo = 9,
    kCommandRedo = 10,
    kCommandGrid = 12,
    kCommandAbout = 13,
    kCommandCanvas512 = 15,
    kCommandCanvas1024 = 16,
    kCommandCanvas2048 = 17,
    kCommandCanvas4096 = 18,
    kCommandZoomIn = 19,
    kCommandZoomOut = 20,
    kCommandActualSize = 21,
    kCommandFitCanvas = 22,
    kCommandBuildAtlas = 23,
    kCommandKeyboardShortcuts = 24,
    kCommandFullResolution = 25,
    kCommandOpenRecent = 26,  // the submenu's own item; its entries are kCommandRecentFile + i
    kCommandOpenProject = 27,
    kCommandSaveProject = 28,
    kCommandSaveProjectAs = 29,
    kCommandFindSprite = 30,
    kCommandStatusBar = 31,
    kCommandPackedSheet = 32,
    kCommandRecentFile = 100,
    // A row without a number of its own gets this plus its place in the table.
    kFirstGivenCommand = 1000,
};

// One command of the menu bar: the single place that says where it shows, what it reads, the
// keys that run it and what it does.
struct Command {
    int id = 0;                  // 0: kFirstGivenCommand plus the row's place is its number
    const char* menu = "";       // "File"
    const char* caption = "";    // "&" marks the access key; empty for a separator
    const char* keys = "";       // bound, shown after the caption and listed; empty for none
    const char* otherKeys = "";  // bound and listed beside `keys` ("Ctrl+=" beside "Ctrl++")
    bool (*run)(AppContext&) = nullptr;  // false ends the program; null for a submenu
    bool checkedAtStart = false;         // a check item, with its mark on at start
    bool submenu = false;                // its items are set with setSubmenu
};

// Every command and separator in menu order, each with its number.
const std::vector<Command>& commands();

// The menu bar: the menus in the order they first appear, each item's text its caption, a tab
// and its keys.
std::vector<MenuSpec> menuBarOf(const std::vector<Command>& table);
std::string menuTextOf(const Command& command);

struct KeyBinding {
    std::string keys;  // as addShortcut takes them
    int command;
};
// Every key the table binds, in table order.
std::vector<KeyBinding> keyBindingsOf(const std::vector<Command>& table);

// Runs the command with this number (an Open Recent entry too); false ends the program. An
// unknown number does nothing.
bool runCommand(AppContext& app, int command);

}  // namespace vorlim
