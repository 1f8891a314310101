#include "app/import_command.h"

#include "app/dialog_folders.h"
#include "app/status_bar.h"
#include "document/image_import.h"
#include "export/auto_arrange.h"

namespace vorlim {

std::vector<std::string> chooseImageFiles(GuiPlatform& gui) {
    Settings& settings = gui.settings();
    std::vector<std::string> paths =
        gui.chooseFilesToOpen("Select one or more images",
                              {{"Image Files", "*.png;*.jpg;*.bmp;*.gif"}, {"All Files", "*.*"}},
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
    const bool added = addImageFiles(app.editor, paths, &skipped);
    if (added) autoArrange(app.editor);
    if (!skipped.empty()) {
        showStatusMessage(app, skippedFilesMessage(skipped));
    } else if (added) {
        showStatusMessage(app, "Added " + std::to_string(paths.size()) +
                                   (paths.size() == 1 ? " sprite" : " sprites"));
    }
}

}  // namespace vorlim
