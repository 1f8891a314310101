#include "app/file_commands.h"

#include <algorithm>

#include "app/animation_panel.h"
#include "app/atlas_panel.h"
#include "app/dialog_folders.h"
#include "app/disk_follow.h"
#include "app/import_command.h"
#include "app/project_commands.h"
#include "app/recent_files.h"
#include "app/save_prompt.h"
#include "app/sprite_panel.h"
#include "app/status_bar.h"
#include "base/path_text.h"
#include "document/layout_files.h"
#include "document/undo.h"
#include "io/file_read.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

std::vector<FileFilter> layoutFilters() {
    return {{"SpriteSheet Layout", "*.layout"}, {"All Files", "*.*"}};
}

std::vector<FileFilter> projectFilters() {
    return {{"Atlas Projects", "*.vorlim"}, {"All Files", "*.*"}};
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

// The file is now the open document: Open Recent and the status bar say so.
void adoptFile(AppContext& app, const std::string& path, const std::string& done) {
    markSaved(app, path);
    rememberRecentFile(app.gui.settings(), path);
    refreshRecentFilesMenu(app);
    std::string message = done + " " + std::string(fileNameOf(path));
    if (const std::vector<std::string> skipped = undecodedSources(app.editor.doc);
        !skipped.empty()) {
        message += ". " + skippedFilesMessage(skipped);
    }
    showStatusMessage(app, message);
}

// Opens a layout or a project without asking; false when nothing was loaded.
bool openDocumentPath(AppContext& app, const std::string& path) {
    if (isProjectPath(path)) {
        if (!openProject(app, path)) return false;
        hideSpriteFilter(app);
        adoptFile(app, path, "Opened");
        return true;
    }
    const LayoutReadResult read = readLayoutFile(app.editor, path);
    if (read == LayoutReadResult::CouldNotRead) showError(app.gui, "Could not read the file.");
    if (read != LayoutReadResult::Loaded) return false;
    // A layout holds no settings: what is built from it now is what Export draws.
    if (!(app.project == ProjectState{})) {
        app.project = {};
        showAtlasSettings(app.gui, app.project.atlas);
        showAnimations(app);
        clearUndoHistory(app.editor);
        pushUndoSnapshot(app.editor);
    }
    hideSpriteFilter(app);
    adoptFile(app, path, "Opened");
    return true;
}

void openFromDialog(AppContext& app, const std::string& title,
                    const std::vector<FileFilter>& filters) {
    if (!confirmUnsavedChanges(app)) return;
    Settings& settings = app.gui.settings();
    const std::string path =
        app.gui.chooseFileToOpen(title, "", filters, dialogFolder(settings, DialogKind::Layout));
    if (path.empty()) return;
    rememberDialogFolder(settings, DialogKind::Layout, path);
    openDocumentPath(app, path);
}

bool writeProjectTo(AppContext& app, const std::string& path) {
    if (!saveProject(app, path)) return false;
    adoptFile(app, path, "Saved");
    return true;
}

void emptyDocument(AppContext& app) {
    app.project = {};
    endSpriteRename(app);
    hideSpriteFilter(app);
    showAtlasSettings(app.gui, app.project.atlas);
    showAnimations(app);
    resetToEmptyLayout(app.editor);
    markSaved(app, {});
}

}  // namespace

void newLayout(AppContext& app) {
    if (app.gui.showMessage("Confirm", "Start a new project? All unsaved changes will be lost.",
                            MessageButtons::YesNo, MessageIcon::Warning)) {
        emptyDocument(app);
    }
}

void newProject(AppContext& app) {
    if (confirmUnsavedChanges(app)) emptyDocument(app);
}

void openLayout(AppContext& app) {
    openFromDialog(app, "Load Layout", layoutFilters());
}

void openProjectFile(AppContext& app) {
    openFromDialog(app, "Open Project", projectFilters());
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
    openDocumentPath(app, path);
}

bool saveLayout(AppContext& app) {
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
    warnAboutSettingsNotInLayout(app);
    adoptFile(app, path, "Saved");
    return true;
}

bool saveProjectFile(AppContext& app) {
    const std::string own = projectPathOf(app);
    return own.empty() ? saveProjectFileAs(app) : writeProjectTo(app, own);
}

bool saveProjectFileAs(AppContext& app) {
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToSave("Save Project", "", projectFilters(),
                                                        dialogFolder(settings, DialogKind::Layout));
    if (chosen.empty()) return false;
    rememberDialogFolder(settings, DialogKind::Layout, chosen);
    const std::string path = isProjectPath(chosen) ? chosen : chosen + ".vorlim";
    if (path != projectPathOf(app) && pathKind(path) != PathKind::Missing &&
        !app.gui.showMessage(
            "Confirm",
            std::string(fileNameOf(path)) + " already exists.\r\nDo you want to replace it?",
            MessageButtons::YesNo, MessageIcon::Warning)) {
        return false;
    }
    return writeProjectTo(app, path);
}

void openStartFiles(AppContext& app, const std::vector<std::string>& paths) {
    std::vector<std::string> images;
    std::vector<std::string> folders;
    bool documentOpened = false;
    for (const std::string& path : paths) {
        if (pathKind(path) == PathKind::Directory) {
            folders.push_back(path);
        } else if (!hasLayoutExtension(path) && !isProjectPath(path)) {
            images.push_back(path);
        } else if (!documentOpened) {
            documentOpened = true;
            if (pathKind(path) != PathKind::RegularFile) {
                showStatusMessage(app, skippedFilesMessage({path}));
            } else {
                openDocumentPath(app, path);
            }
        }
    }
    addImagePaths(app, images);
    if (!folders.empty()) addFolderPaths(app, folders);
}

void openDroppedFiles(AppContext& app, const std::vector<std::string>& paths) {
    const bool opensDocument = std::any_of(paths.begin(), paths.end(), [](const std::string& p) {
        return hasLayoutExtension(p) || isProjectPath(p);
    });
    if (opensDocument && !confirmUnsavedChanges(app)) return;
    openStartFiles(app, paths);
}

}  // namespace vorlim
