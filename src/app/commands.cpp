#include "app/commands.h"

#include <algorithm>
#include <iterator>

#include "app/disk_follow.h"
#include "app/event_loop.h"
#include "app/export_command.h"
#include "app/file_commands.h"
#include "app/import_atlas_command.h"
#include "app/keyboard_shortcuts.h"
#include "app/main_window.h"
#include "app/project_commands.h"
#include "app/recent_files.h"
#include "app/save_prompt.h"
#include "app/sheet_view.h"
#include "app/split_sheet_command.h"
#include "app/sprite_panel.h"
#include "app/status_bar.h"
#include "app/view_commands.h"
#include "document/undo.h"

namespace vorlim {

namespace {

template <auto command>
bool goOn(AppContext& app) {
    command(app);
    return true;
}

template <int side>
void canvasSide(AppContext& app) {
    setCanvasSize(app.editor, side, side);
}

void undoEdit(AppContext& app) {
    undo(app.editor);
}
void redoEdit(AppContext& app) {
    redo(app.editor);
}
void toggleFullResolution(AppContext& app) {
    setFullResolution(app, app.sharp == nullptr);
}
void togglePackedSheet(AppContext& app) {
    setSheetViewShown(app, !sheetViewShown(app));
}
void about(AppContext& app) {
    showAbout(app.gui);
}
void keyboardShortcuts(AppContext& app) {
    showKeyboardShortcuts(app.gui);
}
bool exitProgram(AppContext& app) {
    return !confirmUnsavedChanges(app);
}

// The menus in order; a row whose caption is empty is a separator.
const Command kTable[] = {
    {.id = kCommandNew, .menu = "File", .caption = "&New", .run = goOn<newLayout>},
    {.id = kCommandOpen, .menu = "File", .caption = "&Open...", .run = goOn<openLayout>},
    {.id = kCommandSaveLayout,
     .menu = "File",
     .caption = "&Save Layout...",
     .run = goOn<saveLayout>},
    {.menu = "File"},
    {.menu = "File", .caption = "Ne&w Project", .keys = "Ctrl+N", .run = goOn<newProject>},
    {.id = kCommandOpenProject,
     .menu = "File",
     .caption = "Open Pro&ject...",
     .keys = "Ctrl+O",
     .run = goOn<openProjectFile>},
    {.id = kCommandOpenRecent, .menu = "File", .caption = "Open &Recent", .submenu = true},
    {.id = kCommandSaveProject,
     .menu = "File",
     .caption = "Save &Project",
     .keys = "Ctrl+S",
     .run = goOn<saveProjectFile>},
    {.id = kCommandSaveProjectAs,
     .menu = "File",
     .caption = "Save Project As...",
     .keys = "Ctrl+Shift+S",
     .run = goOn<saveProjectFileAs>},
    {.menu = "File"},
    {.id = kCommandExport,
     .menu = "File",
     .caption = "&Export Spritesheet...",
     .run = goOn<exportSpritesheet>},
    {.id = kCommandBuildAtlas,
     .menu = "File",
     .caption = "Build &Atlas",
     .keys = "Ctrl+B",
     .run = goOn<buildAtlas>},
    {.menu = "File", .caption = "&Import Atlas...", .run = goOn<importAtlas>},
    {.menu = "File", .caption = "Split &Grid Sheet...", .run = goOn<splitGridSheet>},
    {.menu = "File", .caption = "Add &Folder...", .run = goOn<addFolder>},
    {.menu = "File"},
    {.id = kCommandExit, .menu = "File", .caption = "E&xit", .run = exitProgram},

    {.id = kCommandUndo,
     .menu = "Edit",
     .caption = "&Undo",
     .keys = "Ctrl+Z",
     .run = goOn<undoEdit>},
    {.id = kCommandRedo,
     .menu = "Edit",
     .caption = "&Redo",
     .keys = "Ctrl+Y",
     .run = goOn<redoEdit>},
    {.menu = "Edit"},
    {.id = kCommandFindSprite,
     .menu = "Edit",
     .caption = "&Find Sprite...",
     .keys = "Ctrl+F",
     .run = goOn<showSpriteFilter>},

    {.id = kCommandGrid,
     .menu = "View",
     .caption = "&Grid",
     .run = goOn<toggleGrid>,
     .checkedAtStart = true},
    {.id = kCommandFullResolution,
     .menu = "View",
     .caption = "Full-&Resolution Sprites",
     .run = goOn<toggleFullResolution>},
    {.id = kCommandStatusBar,
     .menu = "View",
     .caption = "&Status Bar",
     .run = goOn<toggleStatusBar>},
    {.id = kCommandPackedSheet,
     .menu = "View",
     .caption = "&Packed Sheet",
     .run = goOn<togglePackedSheet>},
    {.menu = "View"},
    {.id = kCommandZoomIn,
     .menu = "View",
     .caption = "Zoom &In",
     .keys = "Ctrl++",
     .otherKeys = "Ctrl+=",
     .run = goOn<zoomIn>},
    {.id = kCommandZoomOut,
     .menu = "View",
     .caption = "Zoom &Out",
     .keys = "Ctrl+-",
     .run = goOn<zoomOut>},
    {.id = kCommandActualSize,
     .menu = "View",
     .caption = "&Actual Size",
     .keys = "Ctrl+0",
     .run = goOn<zoomToActualSize>},
    {.id = kCommandFitCanvas,
     .menu = "View",
     .caption = "&Fit Canvas",
     .keys = "Ctrl+9",
     .run = goOn<fitCanvas>},

    {.id = kCommandCanvas512,
     .menu = "Canvas",
     .caption = "512 x 512",
     .run = goOn<canvasSide<512>>},
    {.id = kCommandCanvas1024,
     .menu = "Canvas",
     .caption = "1024 x 1024",
     .run = goOn<canvasSide<1024>>,
     .checkedAtStart = true},
    {.id = kCommandCanvas2048,
     .menu = "Canvas",
     .caption = "2048 x 2048",
     .run = goOn<canvasSide<2048>>},
    {.id = kCommandCanvas4096,
     .menu = "Canvas",
     .caption = "4096 x 4096",
     .run = goOn<canvasSide<4096>>},

    {.id = kCommandKeyboardShortcuts,
     .menu = "Help",
     .caption = "&Keyboard Shortcuts",
     .run = goOn<keyboardShortcuts>},
    {.id = kCommandAbout, .menu = "Help", .caption = "&About...", .run = goOn<about>},
};

}  // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table = [] {
        std::vector<Command> rows(std::begin(kTable), std::end(kTable));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == 0 && *rows[i].caption != '\0') {
                rows[i].id = kFirstGivenCommand + static_cast<int>(i);
            }
        }
        return rows;
    }();
    return table;
}

std::string menuTextOf(const Command& command) {
    std::string text = command.caption;
    if (*command.keys != '\0') text += std::string("\t") + command.keys;
    return text;
}

std::vector<MenuSpec> menuBarOf(const std::vector<Command>& table) {
    std::vector<MenuSpec> menus;
    for (const Command& command : table) {
        auto menu = std::find_if(menus.begin(), menus.end(),
                                 [&](const MenuSpec& m) { return m.title == command.menu; });
        if (menu == menus.end()) menu = menus.insert(menus.end(), MenuSpec{command.menu, {}});
        if (*command.caption == '\0') {
            menu->items.push_back({});
            continue;
        }
        menu->items.push_back(
            {command.id, menuTextOf(command), command.checkedAtStart, command.submenu});
    }
    return menus;
}

std::vector<KeyBinding> keyBindingsOf(const std::vector<Command>& table) {
    std::vector<KeyBinding> bindings;
    for (const Command& command : table) {
        for (const char* keys : {command.keys, command.otherKeys}) {
            if (*keys != '\0') bindings.push_back({keys, command.id});
        }
    }
    return bindings;
}

bool runCommand(AppContext& app, int command) {
    if (command >= kCommandRecentFile &&
        command < kCommandRecentFile + static_cast<int>(kRecentFileLimit)) {
        openRecentFile(app, static_cast<std::size_t>(command - kCommandRecentFile));
        return true;
    }
    const std::vector<Command>& table = commands();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Command& c) {
        return c.id == command && c.run != nullptr;
    });
    return found == table.end() || found->run(app);
}

}  // namespace vorlim
