#include "app/import_command.h"

#include "app/auto_arrange.h"
#include "app/dialog_folders.h"
#include "app/status_bar.h"
#include "base/quoted_text.h"
#include "document/image_import.h"

namespace vorlim {

std::vector<FileFilter> imageFileFilters() {
    return {{"Image Files", "*.png;*.jpg;*.bmp;*.gif"}, {"All Files", "*.*"}};
}

std::vector<std::string> chooseImageFiles(GuiPlatform& gui) {
    Settings& settings = gui.settings();
    std::vector<std::string> paths =
        gui.chooseFilesToOpen("Select one or more images", imageFileFilters(),
                              dialogFolder(settings, DialogKind::Images));
    if (!paths.empty()) rememberDialogFolder(settings, DialogKind::Images, paths.front());
    return paths;
}

void addImages(AppContext& app) {
    addImagePaths(app, chooseImageFiles(app.gui));
}

void addImagePaths(AppContext& app, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<std::string> skipped;
    std::vector<std::string> outOfMemory;
    std::vector<RefusedNinePatch> refused;
    ElementList& elements = app.editor.doc.elements;
    const std::size_t before = elements.size();
    const bool added = addImageFiles(app.editor, paths, &skipped, &outOfMemory, &refused);
    const std::size_t count = elements.size() - before;
    if (added) autoArrange(app.editor);
    if (!refused.empty()) {
        std::string text = "These 9-patch images were not added, as their markers do not read:";
        for (const RefusedNinePatch& r : refused) text += "\r\n" + quoted(r.path) + ": " + r.reason;
        app.gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
    }
    if (!skipped.empty()) {
        showStatusMessage(app, skippedFilesMessage(skipped));
    } else if (added && outOfMemory.empty()) {
        showStatusMessage(app,
                          "Added " + std::to_string(count) + (count == 1 ? " sprite" : " sprites"));
    }
    // Memory running out is not the files' fault: it is an error, not a skip.
    if (!outOfMemory.empty()) {
        app.gui.showMessage(
            "Error",
            "Memory ran out while reading " + quoted(outOfMemory.front()) +
                (outOfMemory.size() > 1 ? " and " + std::to_string(outOfMemory.size() - 1) + " more"
                                        : std::string()) +
                "; " + (outOfMemory.size() > 1 ? "they were" : "it was") + " not added.",
            MessageButtons::Ok, MessageIcon::None);
    }
}

}  // namespace vorlim
