#include "app/export_command.h"

#include <algorithm>

#include "app/dialog_folders.h"
#include "app/status_bar.h"
#include "document/path_text.h"
#include "export/cut_off.h"

namespace vorlim {

namespace {

void show(GuiPlatform& gui, const ExportMessage& message) {
    gui.showMessage(message.title, message.text, MessageButtons::Ok, MessageIcon::None);
}

}  // namespace

ExportMessage exportMessageFor(ExportResult result, const std::string& xmlPath) {
    switch (result) {
        case ExportResult::Success:
            return {"Success", "Spritesheet and XML data have been exported successfully!"};
        case ExportResult::Cancelled:
            return {};
        case ExportResult::NothingToExport:
            return {"Info", "There are no elements on the canvas to export."};
        case ExportResult::CouldNotCreateImage:
            break;
        case ExportResult::PngWriteFailed:
            return {"CRITICAL ERROR", "Failed to save the PNG spritesheet!"};
        case ExportResult::XmlWriteFailed:
            return {"Error", "Could not create the XML file at:\r\n" + xmlPath};
        case ExportResult::AlongsideWriteFailed:
            // The editor writes nothing beside the two files; a layout would be "the file".
            return {"Error", "Could not create the file."};
    }
    return {"Error", "Could not create the final image in memory. Maybe not enough RAM?"};
}

std::string cutOffWarning(std::size_t cutOff, std::size_t sprites, int width, int height) {
    if (cutOff == 0) return {};
    return std::to_string(cutOff) + " of " + std::to_string(sprites) +
           (sprites == 1 ? " sprite " : " sprites ") + (cutOff == 1 ? "is" : "are") +
           " cut off at the edge of the " + std::to_string(width) + " x " + std::to_string(height) +
           " sheet.";
}

void exportSpritesheet(AppContext& app) {
    const Document& doc = app.editor.doc;
    if (doc.elements.empty()) {
        show(app.gui, exportMessageFor(ExportResult::NothingToExport, {}));
        return;
    }
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFileToSave("Export Spritesheet As...", "spritesheet",
                                                        {{"PNG Image", "*.png"}},
                                                        dialogFolder(settings, DialogKind::Export));
    if (chosen.empty()) return;
    rememberDialogFolder(settings, DialogKind::Export, chosen);
    const ExportPaths paths = exportPathsFor(chosen);
    ExportResult result = ExportResult::Cancelled;
    std::vector<std::string> skipped;
    app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
        ExportObserver observer;
        observer.progress = &progress;
        observer.spriteDone = [&](std::size_t index, bool decoded) {
            const std::string& path = doc.elements[index].sourcePath;
            if (!decoded && std::find(skipped.begin(), skipped.end(), path) == skipped.end()) {
                skipped.push_back(path);
            }
        };
        result = exportAtlas(doc, paths, observer);
    });
    // The user stopped it before anything was written: there is nothing to report.
    if (result == ExportResult::Cancelled) return;
    ExportMessage message = exportMessageFor(result, paths.xml);
    if (result == ExportResult::Success) {
        const std::string warning =
            cutOffWarning(countCutOffSprites(doc.elements, doc.canvasWidth, doc.canvasHeight),
                          doc.elements.size(), doc.canvasWidth, doc.canvasHeight);
        if (!warning.empty()) message.text += "\r\n\r\n" + warning;
        showStatusMessage(app, skipped.empty() ? "Exported " + std::string(fileNameOf(paths.png))
                                               : skippedFilesMessage(skipped));
    }
    show(app.gui, message);
}

}  // namespace vorlim
