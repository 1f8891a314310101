#include "app/keyboard_shortcuts.h"

namespace vorlim {

const std::vector<MenuShortcut>& menuShortcuts() {
    static const std::vector<MenuShortcut> shortcuts = {
        {"Ctrl+Z", kCommandUndo},       {"Ctrl+Y", kCommandRedo},
        {"Ctrl++", kCommandZoomIn},     {"Ctrl+=", kCommandZoomIn},
        {"Ctrl+-", kCommandZoomOut},    {"Ctrl+0", kCommandActualSize},
        {"Ctrl+9", kCommandFitCanvas},  {"Ctrl+B", kCommandBuildAtlas},
        {"Ctrl+N", kCommandNew},        {"Ctrl+O", kCommandOpen},
        {"Ctrl+S", kCommandSaveLayout}, {"Ctrl+E", kCommandExport},
    };
    return shortcuts;
}

std::string keyboardShortcutsText() {
    static const char* const kLines[][2] = {
        {"Ctrl+N", "New"},
        {"Ctrl+O", "Open..."},
        {"Ctrl+S", "Save Layout..."},
        {"Ctrl+E", "Export Spritesheet..."},
        {"Ctrl+B", "Build Atlas"},
        {"Ctrl+Z", "Undo"},
        {"Ctrl+Y", "Redo"},
        {"Ctrl++ or Ctrl+=", "Zoom In"},
        {"Ctrl+-", "Zoom Out"},
        {"Ctrl+0", "Actual Size"},
        {"Ctrl+9", "Fit Canvas"},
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
    for (const auto& line : kLines) {
        text += std::string(line[0]) + " - " + line[1] + "\r\n";
    }
    return text;
}

void showKeyboardShortcuts(GuiPlatform& gui) {
    gui.showMessage("Keyboard Shortcuts", keyboardShortcutsText(), MessageButtons::Ok,
                    MessageIcon::None);
}

}  // namespace vorlim
