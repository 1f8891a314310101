#include "app/split_sheet_command.h"

#include <filesystem>
#include <system_error>

#include "app/dialog_folders.h"
#include "app/import_command.h"
#include "app/status_bar.h"
#include "base/quoted_text.h"
#include "document/image_import.h"
#include "image/codecs/image_codecs.h"

namespace vorlim {

namespace {

void refuse(AppContext& app, const std::string& why) {
    app.gui.showMessage("Error", "Nothing was split: " + why, MessageButtons::Ok,
                        MessageIcon::None);
}

// The cells added as sprites; with row animations, the rows' animations come in the same undo
// step, which the arranging after the add records.
void addCells(AppContext& app, const GridSplitOutcome& split, bool rowAnimations) {
    const Animations before = app.project.animations;
    if (rowAnimations) {
        std::vector<std::string> names;
        for (const GridCell& cell : split.cells) names.push_back(cell.name);
        addAnimationsFromNames(app.project.animations, names);
    }
    const std::size_t count = app.editor.doc.elements.size();
    addImagePaths(app, split.paths);
    if (app.editor.doc.elements.size() == count) app.project.animations = before;
}

}  // namespace

void splitGridSheet(AppContext& app) {
    namespace fs = std::filesystem;
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToOpen(
        "Split Grid Sheet", "", {{"Image Files", "*.png;*.jpg;*.bmp;*.gif"}, {"All Files", "*.*"}},
        dialogFolder(settings, DialogKind::Images));
    if (chosen.empty()) return;
    rememberDialogFolder(settings, DialogKind::Images, chosen);
    const std::optional<Image> sheet = loadImageFile(chosen);
    if (!sheet) {
        refuse(app, "the sheet " + vorlim::quoted(chosen) + " cannot be read.");
        return;
    }
    GridSplitFields start;
    start.folder =
        (fs::path(chosen).parent_path() / (fileNameWithoutExtension(chosen) + " cells")).string();
    const std::optional<GridSplitFields> fields = app.gui.askGridSplit(
        chosen, start, [&](const GridSplitFields& f) { return gridSplitPreview(*sheet, f); });
    if (!fields) return;
    const auto cut = gridCutOf(*fields);
    if (const auto* refusal = std::get_if<std::string>(&cut)) {
        refuse(app, *refusal);
        return;
    }
    if (fields->folder.empty()) {
        refuse(app, "no folder was given for the cells.");
        return;
    }
    std::error_code error;
    if (fs::exists(fields->folder, error) && !fs::is_empty(fields->folder, error)) {
        refuse(app, "the folder " + vorlim::quoted(fields->folder) +
                        " is there already and holds files.");
        return;
    }
    const GridSplitOutcome split = writeGridCells(*sheet, std::get<GridCut>(cut),
                                                  fileNameWithoutExtension(chosen), fields->folder);
    if (split.failure) {
        app.gui.showMessage("Error",
                            "The cells were not all written: " + *split.failure +
                                "; none was "
                                "added.",
                            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    if (!fields->addToDocument) {
        const std::size_t count = split.paths.size();
        showStatusMessage(app, "Wrote " + std::to_string(count) +
                                   (count == 1 ? " cell" : " cells") + " to " +
                                   vorlim::quoted(fields->folder));
        return;
    }
    addCells(app, split, fields->rowAnimations);
}

}  // namespace vorlim
