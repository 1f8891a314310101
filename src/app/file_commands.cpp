#include "app/file_commands.h"

#include "document/layout_files.h"

namespace vorlim {

namespace {

std::vector<FileFilter> layoutFilters() {
    return {{"SpriteSheet Layout", "*.layout"}, {"All Files", "*.*"}};
}

void showError(GuiPlatform& gui, const std::string& text) {
    gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
}

}  // namespace

void newLayout(AppContext& app) {
    const bool confirmed =
        app.gui.showMessage("Confirm", "Start a new project? All unsaved changes will be lost.",
                            MessageButtons::YesNo, MessageIcon::Warning);
    if (confirmed) resetToEmptyLayout(app.editor);
}

void openLayout(AppContext& app) {
    const std::string path = app.gui.chooseFileToOpen("Load Layout", "", layoutFilters());
    if (path.empty()) return;
    if (readLayoutFile(app.editor, path) == LayoutReadResult::CouldNotRead) {
        showError(app.gui, "Could not read the file.");
    }
}

void saveLayout(AppContext& app) {
    const std::string path = app.gui.chooseFileToSave("Save Layout", "", layoutFilters());
    if (path.empty()) return;
    if (!writeLayoutFile(app.editor, layoutSavePath(path))) {
        showError(app.gui, "Could not create the file.");
    }
}

}  // namespace vorlim
