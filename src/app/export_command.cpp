#include "app/export_command.h"

#include "export/atlas_export.h"

namespace vorlim {

namespace {

struct ExportMessage {
    const char* title;
    std::string text;
};

ExportMessage messageFor(ExportResult result, const ExportPaths& paths) {
    switch (result) {
        case ExportResult::Success:
            return {"Success", "Spritesheet and XML data have been exported successfully!"};
        case ExportResult::NothingToExport:
            return {"Info", "There are no elements on the canvas to export."};
        case ExportResult::CouldNotCreateImage:
            return {"Error", "Could not create the final image in memory. Maybe not enough RAM?"};
        case ExportResult::CouldNotDraw:
            return {"Error", "Could not start drawing on the final image."};
        case ExportResult::PngWriteFailed:
            return {"CRITICAL ERROR", "Failed to save the PNG spritesheet!"};
        case ExportResult::XmlWriteFailed:
            return {"Error", "Could not create the XML file at:\r\n" + paths.xml};
    }
    return {"Error", "Could not create the final image in memory. Maybe not enough RAM?"};
}

void show(GuiPlatform& gui, const ExportMessage& message) {
    gui.showMessage(message.title, message.text, MessageButtons::Ok, MessageIcon::None);
}

}  // namespace

void exportSpritesheet(AppContext& app) {
    const Document& doc = app.editor.doc;
    if (doc.elements.empty()) {
        show(app.gui, messageFor(ExportResult::NothingToExport, {}));
        return;
    }
    const std::string chosen = app.gui.chooseFileToSave("Export Spritesheet As...", "spritesheet",
                                                        {{"PNG Image", "*.png"}});
    if (chosen.empty()) return;
    const ExportPaths paths = exportPathsFor(chosen);
    show(app.gui, messageFor(exportAtlas(doc, paths), paths));
}

}  // namespace vorlim
