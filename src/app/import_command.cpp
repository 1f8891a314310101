#include "app/import_command.h"

#include "document/image_import.h"
#include "document/quoted_text.h"
#include "export/auto_arrange.h"

namespace vorlim {

std::vector<std::string> chooseImageFiles(GuiPlatform& gui) {
    return gui.chooseFilesToOpen(
        "Select one or more images",
        {{"Image Files", "*.png;*.jpg;*.bmp;*.gif"}, {"All Files", "*.*"}});
}

void addImages(AppContext& app) {
    addImagePaths(app, chooseImageFiles(app.gui));
}

void addImagePaths(AppContext& app, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    std::vector<std::string> outOfMemory;
    if (addImageFiles(app.editor, paths, nullptr, &outOfMemory)) autoArrange(app.editor);
    // Files that do not decode are skipped without a word; memory running out is not their fault.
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
