#include "app/save_prompt.h"

#include "app/file_commands.h"
#include "base/path_text.h"
#include "canvas/canvas_nudge.h"
#include "document/layout_text.h"
#include "project/project_file.h"

namespace vorlim {

struct OpenFileAccess {
    static OpenFile::State& of(AppContext& app) { return app.file.state_; }
    static const OpenFile::State& of(const AppContext& app) { return app.file.state_; }
};

namespace {

auto& file(AppContext& app) {
    return OpenFileAccess::of(app);
}
const auto& file(const AppContext& app) {
    return OpenFileAccess::of(app);
}

// What the file holds beside the sprites: the atlas settings, and a project's canvas size.
bool restDiffers(const AppContext& app) {
    return app.projectSnapshot.save() != file(app).savedExtra ||
           (isProjectPath(file(app).path) &&
            app.editor.doc.canvasWidth != file(app).savedCanvasSide);
}

std::string documentName(const std::string& path) {
    return path.empty() ? std::string("Untitled") : std::string(fileNameOf(path));
}

}  // namespace

bool hasUnsavedChanges(const AppContext& app) {
    return serializeLayout(app.editor.doc.elements) != file(app).savedText || restDiffers(app);
}

void markSaved(AppContext& app, const std::string& path) {
    file(app).path = path;
    file(app).savedText = serializeLayout(app.editor.doc.elements);
    file(app).savedExtra = app.projectSnapshot.save();
    file(app).savedCanvasSide = app.editor.doc.canvasWidth;
    refreshDocumentStatus(app);
}

std::string projectPathOf(const AppContext& app) {
    return isProjectPath(file(app).path) ? file(app).path : std::string();
}

std::string documentStatusText(const std::string& path, bool modified) {
    return documentName(path) + (modified ? "*" : "");
}

void refreshDocumentStatus(AppContext& app, bool exact) {
    const std::deque<std::string>& recorded = app.editor.history.undoStack;
    const bool modified = exact || recorded.empty()
                              ? hasUnsavedChanges(app)
                              : recorded.front() != file(app).savedText || restDiffers(app);
    std::string text = documentStatusText(file(app).path, modified);
    if (text == file(app).shownStatus) return;
    app.gui.setStatusText(StatusField::Document, text);
    file(app).shownStatus = std::move(text);
}

bool confirmUnsavedChanges(AppContext& app) {
    // An arrow key still held: its move is part of what may be saved.
    endNudge(app.editor);
    if (!hasUnsavedChanges(app)) return true;
    switch (app.gui.askToSaveChanges("Confirm",
                                     "Save changes to " + documentName(file(app).path) + "?")) {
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
