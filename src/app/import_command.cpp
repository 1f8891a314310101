#include "app/import_command.h"

#include "document/image_import.h"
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
    if (addImageFiles(app.editor, paths)) autoArrange(app.editor);
}

}  // namespace vorlim
