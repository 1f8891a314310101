#include "app/save_prompt.h"

#include "app/application.h"
#include "app/file_commands.h"
#include "app/project_commands.h"
#include "base/path_text.h"
#include "canvas/canvas_nudge.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

// What the file holds beside the sprites: the atlas settings, and a project's canvas size.
bool restDiffers(const AppContext& app) {
    return app.projectSnapshot.save() != app.file.savedExtra ||
           (isProjectPath(app.file.path) && app.editor.doc.canvasWidth != app.file.savedCanvasSide);
}

}  // namespace

bool hasUnsavedChanges(const AppContext& app) {
    return serializeLayout(app.editor.doc.elements) != app.file.savedText || restDiffers(app);
}

void markSaved(AppContext& app, const std::string& path) {
    app.file.path = path;
    app.file.savedText = serializeLayout(app.editor.doc.elements);
    app.file.savedExtra = app.projectSnapshot.save();
    app.file.savedCanvasSide = app.editor.doc.canvasWidth;
    refreshWindowTitle(app);
}

std::string windowTitleFor(const std::string& path, bool modified) {
    if (path.empty()) return kWindowTitle;
    return std::string(fileNameOf(path)) + (modified ? "*" : "") + " - " + kWindowTitle;
}

void refreshWindowTitle(AppContext& app, bool exact) {
    bool modified = false;
    if (!app.file.path.empty()) {
        const std::deque<std::string>& recorded = app.editor.history.undoStack;
        modified = exact || recorded.empty()
                       ? hasUnsavedChanges(app)
                       : recorded.front() != app.file.savedText || restDiffers(app);
    }
    std::string title = windowTitleFor(app.file.path, modified);
    if (title == app.file.shownTitle) return;
    app.gui.setWindowTitle(title);
    app.file.shownTitle = std::move(title);
}

bool confirmUnsavedChanges(AppContext& app) {
    // An arrow key still held: its move is part of what may be saved.
    endNudge(app.editor);
    if (!hasUnsavedChanges(app)) return true;
    const std::string name =
        app.file.path.empty() ? std::string("Untitled") : std::string(fileNameOf(app.file.path));
    switch (app.gui.askToSaveChanges("Confirm", "Save changes to " + name + "?")) {
        case SaveChoice::Save:
            return saveDocument(app);
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

bool saveDocument(AppContext& app) {
    if (app.file.path.empty()) return saveLayoutAs(app);
    if (isProjectPath(app.file.path)) {
        if (!saveProject(app, app.file.path)) return false;
        markSaved(app, app.file.path);
        return true;
    }
    if (!writeLayoutFile(app.editor, app.file.path)) {
        app.gui.showMessage("Error", "Could not create the file.", MessageButtons::Ok,
                            MessageIcon::None);
        return false;
    }
    markSaved(app, app.file.path);
    return true;
}

}  // namespace vorlim
