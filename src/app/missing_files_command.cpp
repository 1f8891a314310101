#include "app/missing_files_command.h"

#include "app/dialog_folders.h"
#include "app/import_command.h"
#include "app/status_bar.h"
#include "base/path_text.h"
#include "base/quoted_text.h"

namespace vorlim {

namespace {

constexpr const char* kTitle = "Missing Files";

std::string relinkedMessage(std::size_t count) {
    return "Relinked " + std::to_string(count) + (count == 1 ? " file" : " files");
}

void relinkOne(AppContext& app, const MissingImage& missing) {
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToOpen(
        "Relink " + std::string(fileNameOf(missing.path)), std::string(fileNameOf(missing.path)),
        imageFileFilters(), dialogFolder(settings, DialogKind::Images));
    if (chosen.empty()) return;
    rememberDialogFolder(settings, DialogKind::Images, chosen);
    if (relinkImages(app.editor, {{missing.path, chosen}}).empty()) {
        app.gui.showMessage("Error", quoted(chosen) + " is " + skipReason(chosen) + ".",
                            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    showStatusMessage(app, relinkedMessage(1));
}

void relinkFolder(AppContext& app, const std::vector<MissingImage>& missing) {
    Settings& settings = app.gui.settings();
    const std::string folder =
        app.gui.chooseFolder("Relink Folder", dialogFolder(settings, DialogKind::Images));
    if (folder.empty()) return;
    const std::vector<Relink> found = relinksInFolder(missing, folder);
    const std::size_t relinked = relinkImages(app.editor, found).size();
    if (relinked == 0) {
        app.gui.showMessage(
            "Info", "None of the missing files is a readable image in " + quoted(folder) + ".",
            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    showStatusMessage(app, relinkedMessage(relinked));
}

}  // namespace

std::string missingFileRow(const Document& doc, const MissingImage& missing) {
    std::string row = missing.path;
    if (missing.sprites.empty()) return row;
    row += " (" + doc.elements[static_cast<std::size_t>(missing.sprites.front())].name;
    if (missing.sprites.size() > 1) {
        row += " and " + std::to_string(missing.sprites.size() - 1) + " more";
    }
    return row + ")";
}

void showMissingFiles(AppContext& app) {
    for (;;) {
        const std::vector<MissingImage> missing = missingImages(app.editor.doc);
        if (missing.empty()) {
            app.gui.showMessage("Info", "Every sprite's image is found.", MessageButtons::Ok,
                                MessageIcon::None);
            return;
        }
        std::vector<std::string> rows;
        for (const MissingImage& image : missing)
            rows.push_back(missingFileRow(app.editor.doc, image));
        const MissingFilesChoice choice = app.gui.chooseMissingFile(kTitle, rows);
        switch (choice.action) {
            case MissingFilesAction::Close:
                return;
            case MissingFilesAction::RelinkFile:
                if (choice.row < 0 || static_cast<std::size_t>(choice.row) >= missing.size())
                    return;
                relinkOne(app, missing[static_cast<std::size_t>(choice.row)]);
                break;
            case MissingFilesAction::RelinkFolder:
                relinkFolder(app, missing);
                break;
        }
        if (missingImages(app.editor.doc).empty()) return;
    }
}

}  // namespace vorlim
