#include "app/file_commands.h"

#include "app/atlas_panel.h"
#include "app/project_commands.h"
#include "document/layout_files.h"
#include "document/undo.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

std::vector<FileFilter> openFilters() {
    return {{"Atlas Projects and Layouts", "*.vorlim;*.layout"},
            {"Atlas Projects", "*.vorlim"},
            {"SpriteSheet Layout", "*.layout"},
            {"All Files", "*.*"}};
}

std::vector<FileFilter> saveFilters() {
    return {
        {"Atlas Projects", "*.vorlim"}, {"SpriteSheet Layout", "*.layout"}, {"All Files", "*.*"}};
}

void showError(GuiPlatform& gui, const std::string& text) {
    gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
}

}  // namespace

void newLayout(AppContext& app) {
    const bool confirmed =
        app.gui.showMessage("Confirm", "Start a new project? All unsaved changes will be lost.",
                            MessageButtons::YesNo, MessageIcon::Warning);
    if (!confirmed) return;
    app.project = {};
    showAtlasSettings(app.gui, app.project.atlas);
    resetToEmptyLayout(app.editor);
}

void openLayout(AppContext& app) {
    const std::string path = app.gui.chooseFileToOpen("Load Layout", "", openFilters());
    if (path.empty()) return;
    if (isProjectPath(path)) {
        openProject(app, path);
        return;
    }
    const LayoutReadResult read = readLayoutFile(app.editor, path);
    if (read == LayoutReadResult::CouldNotRead) showError(app.gui, "Could not read the file.");
    // A layout holds no settings: what is built from it now is what Export draws.
    if (read == LayoutReadResult::Loaded && !(app.project == ProjectState{})) {
        app.project = {};
        showAtlasSettings(app.gui, app.project.atlas);
        clearUndoHistory(app.editor);
        pushUndoSnapshot(app.editor);
    }
}

void saveLayout(AppContext& app) {
    const std::string path = app.gui.chooseFileToSave("Save Layout", "", saveFilters());
    if (path.empty()) return;
    if (isProjectPath(path)) {
        saveProject(app, path);
        return;
    }
    if (!writeLayoutFile(app.editor, layoutSavePath(path))) {
        showError(app.gui, "Could not create the file.");
        return;
    }
    warnAboutSettingsNotInLayout(app);
}

}  // namespace vorlim
