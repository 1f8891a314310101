#include "app/export_command.h"

#include "atlas/atlas_settings.h"
#include "atlas/godot_root.h"
#include "export/atlas_data_files.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

void show(GuiPlatform& gui, const ExportMessage& message) {
    gui.showMessage(message.title, message.text, MessageButtons::Ok, MessageIcon::None);
}

// The Atlas tab's data formats, pivot and PNG options beside the same spritesheet.
void exportWithSettings(AppContext& app, const std::string& png) {
    const Document& doc = app.editor.doc;
    const FormatOptions& formats = app.project.atlas.formats;
    AtlasData data = atlasDataOf(doc.elements, png, doc.canvasWidth, doc.canvasHeight);
    data.pivot = formats.pivot;
    if (const std::string refusal = unwritableName(data, formats); !refusal.empty()) {
        show(app.gui, {"Error", "Nothing was exported: " + refusal + "."});
        return;
    }
    // The Godot project's folder is kept in the project file from that file's own folder.
    const std::string folder = app.project.path.empty() ? "" : projectFolder(app.project.path);
    if (const auto refusal = placeInGodotProject(formats, png, data, folder)) {
        show(app.gui, {"Error", "Nothing was exported: " + *refusal + "."});
        return;
    }
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats.formats, std::span(&png, 1));
    ExportResult result = ExportResult::Cancelled;
    std::size_t failed = 0;
    app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
        ExportObserver observer;
        observer.progress = &progress;
        result = exportAtlas(doc, png, data, files, observer, failed, app.project.atlas.png);
    });
    if (result == ExportResult::Cancelled) return;
    if (result == ExportResult::Success) {
        show(app.gui, {"Success", "Spritesheet and atlas data have been exported successfully!"});
        return;
    }
    if (result == ExportResult::XmlWriteFailed) {
        show(app.gui,
             {"Error", "Could not create the atlas data file at:\r\n" + files[failed].path});
        return;
    }
    show(app.gui, exportMessageFor(result, {}));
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
    const AtlasSettings& atlas = app.project.atlas;
    if (atlas.formats == defaultFormatOptions() && atlas.png == PngOptions{}) {
        ExportResult result = ExportResult::Cancelled;
        app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
            ExportObserver observer;
            observer.progress = &progress;
            result = exportAtlas(doc, paths, observer);
        });
        // The user stopped it before anything was written: there is nothing to report.
        if (result == ExportResult::Cancelled) return;
        show(app.gui, exportMessageFor(result, paths.xml));
        return;
    }
    exportWithSettings(app, paths.png);
}

}  // namespace vorlim
