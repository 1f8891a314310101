#include "app/file_commands.h"

#include <algorithm>

#include "app/dialog_folders.h"
#include "app/import_command.h"
#include "app/recent_files.h"
#include "app/save_prompt.h"
#include "app/status_bar.h"
#include "document/io/file_read.h"
#include "document/layout_files.h"
#include "document/path_text.h"

namespace vorlim {

namespace {

std::vector<FileFilter> layoutFilters() {
    return {{"SpriteSheet Layout", "*.layout"}, {"All Files", "*.*"}};
}

void showError(GuiPlatform& gui, const std::string& text) {
    gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
}

// Each distinct file of the sprites that did not decode, in sprite order.
std::vector<std::string> undecodedSources(const Document& doc) {
    std::vector<std::string> paths;
    for (const SpriteElement& element : doc.elements) {
        if (doc.imageCache.contains(element.sourcePath)) continue;
        if (std::find(paths.begin(), paths.end(), element.sourcePath) == paths.end()) {
            paths.push_back(element.sourcePath);
        }
    }
    return paths;
}

// Opens without asking; false when nothing was loaded.
bool openLayoutPath(AppContext& app, const std::string& path) {
    switch (readLayoutFile(app.editor, path)) {
        case LayoutReadResult::Loaded:
            markSaved(app, path);
            rememberRecentFile(app.gui.settings(), path);
            refreshRecentFilesMenu(app);
            if (const std::vector<std::string> skipped = undecodedSources(app.editor.doc);
                !skipped.empty()) {
                showStatusMessage(app, "Opened " + std::string(fileNameOf(path)) + ". " +
                                           skippedFilesMessage(skipped));
            } else {
                showStatusMessage(app, "Opened " + std::string(fileNameOf(path)));
            }
            return true;
        case LayoutReadResult::CouldNotRead:
            showError(app.gui, "Could not read the file.");
            return false;
        case LayoutReadResult::NothingToRead:
        case LayoutReadResult::Cancelled:
            break;
    }
    return false;
}

}  // namespace

void newLayout(AppContext& app) {
    if (hasUnsavedChanges(app)) {
        if (!confirmUnsavedChanges(app)) return;
    } else if (!app.gui.showMessage("Confirm",
                                    "Start a new project? All unsaved changes will be lost.",
                                    MessageButtons::YesNo, MessageIcon::Warning)) {
        return;
    }
    resetToEmptyLayout(app.editor);
    markSaved(app, {});
}

void openLayout(AppContext& app) {
    if (!confirmUnsavedChanges(app)) return;
    Settings& settings = app.gui.settings();
    const std::string path = app.gui.chooseFileToOpen("Load Layout", "", layoutFilters(),
                                                      dialogFolder(settings, DialogKind::Layout));
    if (path.empty()) return;
    rememberDialogFolder(settings, DialogKind::Layout, path);
    openLayoutPath(app, path);
}

void openRecentFile(AppContext& app, std::size_t index) {
    const std::vector<std::string> files = recentFiles(app.gui.settings());
    if (index >= files.size()) return;
    const std::string path = files[index];
    if (pathKind(path) != PathKind::RegularFile) {
        forgetRecentFile(app.gui.settings(), path);
        refreshRecentFilesMenu(app);
        showStatusMessage(
            app, std::string(fileNameOf(path)) + " is no longer there (" + skipReason(path) + ")");
        return;
    }
    if (!confirmUnsavedChanges(app)) return;
    openLayoutPath(app, path);
}

bool saveLayoutAs(AppContext& app) {
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToSave("Save Layout", "", layoutFilters(),
                                                        dialogFolder(settings, DialogKind::Layout));
    if (chosen.empty()) return false;
    rememberDialogFolder(settings, DialogKind::Layout, chosen);
    const std::string path = layoutSavePath(chosen);
    if (!writeLayoutFile(app.editor, path)) {
        showError(app.gui, "Could not create the file.");
        return false;
    }
    markSaved(app, path);
    rememberRecentFile(settings, path);
    refreshRecentFilesMenu(app);
    showStatusMessage(app, "Saved " + std::string(fileNameOf(path)));
    return true;
}

void openStartFiles(AppContext& app, const std::vector<std::string>& paths) {
    std::vector<std::string> images;
    bool layoutOpened = false;
    for (const std::string& path : paths) {
        if (!hasLayoutExtension(path)) {
            images.push_back(path);
        } else if (!layoutOpened) {
            layoutOpened = true;
            if (pathKind(path) != PathKind::RegularFile) {
                showStatusMessage(app, skippedFilesMessage({path}));
            } else {
                openLayoutPath(app, path);
            }
        }
    }
    addImagePaths(app, images);
}

}  // namespace vorlim
