#pragma once

#include <string>

#include "app/gui_platform.h"

namespace vorlim {

// Help > Keyboard Shortcuts: the keys of every command, then the window's other gestures, one
// per line.
std::string keyboardShortcutsText();
void showKeyboardShortcuts(GuiPlatform& gui);

}  // namespace vorlim
