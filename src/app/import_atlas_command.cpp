#include "app/import_atlas_command.h"

#include <filesystem>
#include <system_error>

#include "app/dialog_folders.h"
#include "app/import_command.h"
#include "base/quoted_text.h"
#include "document/image_import.h"
#include "import/atlas_import.h"

namespace vorlim {

void importAtlas(AppContext& app) {
    namespace fs = std::filesystem;
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToOpen(
        "Import Atlas", "",
        {{"Atlas Data", "*.xml;*.json;*.atlas;*.plist;*.tpsheet"}, {"All Files", "*.*"}},
        dialogFolder(settings, DialogKind::Images));
    if (chosen.empty()) return;
    rememberDialogFolder(settings, DialogKind::Images, chosen);
    const fs::path folder =
        fs::path(chosen).parent_path() / (fileNameWithoutExtension(chosen) + " sprites");
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_empty(folder, error)) {
        app.gui.showMessage("Error",
                            "Nothing was imported: the folder " + vorlim::quoted(folder.string()) +
                                " is there already and holds files.",
                            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    fs::create_directories(folder, error);
    const ImportOutcome imported = importAtlases({chosen}, folder.string());
    if (imported.failure) {
        app.gui.showMessage("Error", "Nothing was imported: " + *imported.failure + ".",
                            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    std::vector<std::string> paths;
    for (const ImportedSprite& sprite : imported.sprites) paths.push_back(sprite.path);
    addImagePaths(app, paths);
}

}  // namespace vorlim
