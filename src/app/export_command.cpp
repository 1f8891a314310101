#include "app/export_command.h"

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

void exportSpritesheet(AppContext& app) {
    const Document& doc = app.editor.doc;
    if (doc.elements.empty()) {
        show(app.gui, exportMessageFor(ExportResult::NothingToExport, {}));
        return;
    }
    const std::string chosen = app.gui.chooseFileToSave("Export Spritesheet As...", "spritesheet",
                                                        {{"PNG Image", "*.png"}});
    if (chosen.empty()) return;
    const ExportPaths paths = exportPathsFor(chosen);
    ExportResult result = ExportResult::Cancelled;
    app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
        ExportObserver observer;
        observer.progress = &progress;
        result = exportAtlas(doc, paths, observer);
    });
    // The user stopped it before anything was written: there is nothing to report.
    if (result == ExportResult::Cancelled) return;
    show(app.gui, exportMessageFor(result, paths.xml));
}

}  // namespace vorlim
