#include "app/export_command.h"

#include <algorithm>

#include "app/dialog_folders.h"
#include "app/save_prompt.h"
#include "app/status_bar.h"
#include "atlas/atlas_settings.h"
#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "base/path_text.h"
#include "canvas/slice_marks.h"
#include "export/atlas_data_files.h"
#include "export/cut_off.h"
#include "project/project_file.h"

namespace vorlim {

namespace {

void show(GuiPlatform& gui, const ExportMessage& message) {
    gui.showMessage(message.title, message.text, MessageButtons::Ok, MessageIcon::None);
}

// The export's progress, and each distinct file that no longer decodes into `skipped`.
ExportObserver observerFor(const Document& doc, WorkProgress& progress,
                           std::vector<std::string>& skipped) {
    ExportObserver observer;
    observer.progress = &progress;
    observer.spriteDone = [&doc, &skipped](std::size_t index, bool decoded) {
        const std::string& path = doc.elements[index].sourcePath;
        if (!decoded && std::find(skipped.begin(), skipped.end(), path) == skipped.end()) {
            skipped.push_back(path);
        }
    };
    return observer;
}

// A successful export also says how many sprites the sheet cuts off, and the status bar which
// files were skipped.
void showSuccess(AppContext& app, ExportMessage message, const std::string& png,
                 const std::vector<std::string>& skipped) {
    const Document& doc = app.editor.doc;
    const std::string warning =
        cutOffWarning(countCutOffSprites(doc.elements, doc.canvasWidth, doc.canvasHeight),
                      doc.elements.size(), doc.canvasWidth, doc.canvasHeight);
    if (!warning.empty()) message.text += "\r\n\r\n" + warning;
    showStatusMessage(app, skipped.empty() ? "Exported " + std::string(fileNameOf(png))
                                           : skippedFilesMessage(skipped));
    show(app.gui, message);
}

// The Atlas tab's data formats, pivot and PNG options beside the same spritesheet.
void exportWithSettings(AppContext& app, const std::string& png) {
    const Document& doc = app.editor.doc;
    // The Godot project's folder and the templates are kept in the project file from that
    // file's own folder.
    const std::string project = projectPathOf(app);
    const std::string folder = project.empty() ? "" : projectFolder(project);
    const auto loaded = withTemplates(app.project.atlas.formats, folder);
    if (!loaded) {
        show(app.gui, {"Error", "Nothing was exported: " + loaded.failure().message + "."});
        return;
    }
    const FormatOptions& formats = *loaded;
    AtlasData data = atlasDataOf(doc.elements, png, doc.canvasWidth, doc.canvasHeight);
    data.pivot = formats.pivot;
    addSpriteExtras(data, doc.elements, [&](const SpriteElement& sprite) {
        return std::optional(pictureSizeOf(doc, sprite));
    });
    if (const auto names = checkWritableNames(data, formats); !names) {
        show(app.gui, {"Error", "Nothing was exported: " + names.failure().message + "."});
        return;
    }
    if (const auto placed = placeInGodotProject(formats, png, data, folder); !placed) {
        show(app.gui, {"Error", "Nothing was exported: " + placed.failure().message + "."});
        return;
    }
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats.formats, std::span(&png, 1));
    ExportResult result = ExportResult::Cancelled;
    std::size_t failed = 0;
    std::vector<std::string> skipped;
    app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
        const ExportObserver observer = observerFor(doc, progress, skipped);
        result = exportAtlas(doc, png, data, files, observer, failed, app.project.atlas.png);
    });
    if (result == ExportResult::Cancelled) return;
    if (result == ExportResult::Success) {
        showSuccess(app, {"Success", "Spritesheet and atlas data have been exported successfully!"},
                    png, skipped);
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
    const AtlasSettings& atlas = app.project.atlas;
    if (atlas.formats == defaultFormatOptions() && atlas.png == PngOptions{}) {
        ExportResult result = ExportResult::Cancelled;
        std::vector<std::string> skipped;
        app.gui.runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
            result = exportAtlas(doc, paths, observerFor(doc, progress, skipped));
        });
        // The user stopped it before anything was written: there is nothing to report.
        if (result == ExportResult::Cancelled) return;
        if (result == ExportResult::Success) {
            showSuccess(app, exportMessageFor(result, paths.xml), paths.png, skipped);
        } else {
            show(app.gui, exportMessageFor(result, paths.xml));
        }
        return;
    }
    exportWithSettings(app, paths.png);
}

}  // namespace vorlim
