#include "app/keyboard_shortcuts.h"

#include "app/commands.h"

namespace vorlim {

namespace {

// "&Open..." is listed as "Open...".
std::string plainCaption(const char* caption) {
    std::string text;
    for (const char* c = caption; *c != '\0'; ++c) {
        if (*c != '&') text += *c;
    }
    return text;
}

}  // namespace

std::string keyboardShortcutsText() {
    static const char* const kGestures[][2] = {
        {"Escape (in the filter)", "Clear and hide the filter"},
        {"Ctrl+wheel or pinch", "Zoom about the pointer"},
        {"Wheel, Shift+wheel", "Scroll, scroll sideways"},
        {"Middle button or Space+drag", "Pan"},
        {"Arrow keys", "Move the selected sprite by 1 pixel (click the canvas first)"},
        {"Shift+arrow keys", "Move the selected sprite by 16 pixels"},
        {"Delete (on the canvas)", "Delete the selected sprites"},
        {"Ctrl+click", "Add a sprite to the selection or take it out (list and canvas)"},
        {"Shift+click (list)", "Select the rows between"},
        {"Ctrl+drag on empty canvas", "Add every sprite the band touches to the selection"},
        {"Alt or Ctrl+corner drag", "Resize around the centre"},
    };
    std::string text;
    for (const Command& command : commands()) {
        if (*command.keys == '\0') continue;
        std::string keys = command.keys;
        if (*command.otherKeys != '\0') keys += std::string(" or ") + command.otherKeys;
        text += keys + " - " + plainCaption(command.caption) + "\r\n";
    }
    for (const auto& line : kGestures) {
        text += std::string(line[0]) + " - " + line[1] + "\r\n";
    }
    return text;
}

void showKeyboardShortcuts(GuiPlatform& gui) {
    gui.showMessage("Keyboard Shortcuts", keyboardShortcutsText(), MessageButtons::Ok,
                    MessageIcon::None);
}

}  // namespace vorlim
