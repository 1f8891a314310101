#pragma once

#include <string>
#include <vector>

#include "app/gui_platform.h"

namespace vorlim {

struct MenuShortcut {
    const char* keys;  // as addShortcut takes them
    int command;
};

// Every key bound to a menu command, in the order they are bound.
const std::vector<MenuShortcut>& menuShortcuts();

// Help > Keyboard Shortcuts: every key of the window, one per line.
std::string keyboardShortcutsText();
void showKeyboardShortcuts(GuiPlatform& gui);

}  // namespace vorlim
