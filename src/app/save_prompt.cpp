#include "app/save_prompt.h"

#include "app/file_commands.h"
#include "base/path_text.h"
#include "canvas/canvas_nudge.h"
#include "document/layout_text.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

// What the file holds beside the sprites: the atlas settings, and a project's canvas size.
bool restDiffers(const AppContext& app) {
    return app.projectSnapshot.save() != app.file.savedExtra ||
           (isProjectPath(app.file.path) && app.editor.doc.canvasWidth != app.file.savedCanvasSide);
}

std::string documentName(const std::string& path) {
    return path.empty() ? std::string("Untitled") : std::string(fileNameOf(path));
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
    refreshDocumentStatus(app);
}

std::string projectPathOf(const AppContext& app) {
    return isProjectPath(app.file.path) ? app.file.path : std::string();
}

std::string documentStatusText(const std::string& path, bool modified) {
    return documentName(path) + (modified ? "*" : "");
}

void refreshDocumentStatus(AppContext& app, bool exact) {
    const std::deque<std::string>& recorded = app.editor.history.undoStack;
    const bool modified = exact || recorded.empty()
                              ? hasUnsavedChanges(app)
                              : recorded.front() != app.file.savedText || restDiffers(app);
    std::string text = documentStatusText(app.file.path, modified);
    if (text == app.file.shownStatus) return;
    app.gui.setStatusText(StatusField::Document, text);
    app.file.shownStatus = std::move(text);
}

bool confirmUnsavedChanges(AppContext& app) {
    // An arrow key still held: its move is part of what may be saved.
    endNudge(app.editor);
    if (!hasUnsavedChanges(app)) return true;
    switch (app.gui.askToSaveChanges("Confirm",
                                     "Save changes to " + documentName(app.file.path) + "?")) {
        case SaveChoice::Save:
            return saveProjectFile(app);
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

}  // namespace vorlim
