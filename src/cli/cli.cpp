#include "cli/cli.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "atlas/output_clash.h"
#include "atlas/pack_atlas.h"
#include "base/quoted_text.h"
#include "base/worker_threads.h"
#include "cli/build_project.h"
#include "cli/cli_messages.h"
#include "cli/import_sprites.h"
#include "cli/inspect_atlases.h"
#include "cli/pack_images.h"
#include "cli/progress_line.h"
#include "cli/split_sheet.h"
#include "cli/warning_log.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "export/atlas_export.h"
#include "export/cut_off.h"
#include "io/file_read.h"

namespace vorlim::cli {

namespace {

// The share of the sheet the sprites' drawn rectangles cover; overlaps count twice, so it is
// capped at the whole sheet.
double filledShare(const Document& doc) {
    double covered = 0;
    for (const SpriteElement& sprite : doc.elements) {
        const std::optional<PixelRect> rect = sheetRectOf(sprite);
        if (!rect) continue;
        const PixelRect inside = rect->intersected({0, 0, doc.canvasWidth, doc.canvasHeight});
        if (!inside.empty()) covered += static_cast<double>(inside.width) * inside.height;
    }
    const double area = static_cast<double>(doc.canvasWidth) * doc.canvasHeight;
    return area > 0 ? std::min(1.0, covered / area) : 0;
}

// Writes the PNG and its data files together: all of them or none.
int writeAtlas(const Document& doc, const std::string& layoutPath, const std::string& output,
               const FormatOptions& given, const PngOptions& png, std::ostream& err,
               ProgressLine& progress, WarningLog& warnings, bool strict, bool quiet) {
    const auto loaded = withTemplates(given, {});
    if (!loaded) {
        error(err) << loaded.failure().message << "\n";
        return kExitFailure;
    }
    const FormatOptions& options = *loaded;
    const ExportPaths paths = exportPathsFor(output);
    AtlasData data = atlasDataOf(doc.elements, paths.png, doc.canvasWidth, doc.canvasHeight);
    data.pivot = options.pivot;
    if (const auto names = checkWritableNames(data, options); !names) {
        error(err) << names.failure().message << "\n";
        return kExitUsage;
    }
    if (const std::string changed = changedXmlName(data, options); !changed.empty()) {
        warnings.warn("names were changed", changed);
    }
    if (const auto placed = placeInGodotProject(options, paths.png, data); !placed) {
        error(err) << placed.failure().message << "\n";
        return kExitUsage;
    }
    const std::vector<AtlasDataFile> files =
        atlasDataFiles(options.formats, std::span(&paths.png, 1));
    std::vector<NamedFile> outputs = {{paths.png, "spritesheet"}};
    for (const AtlasDataFile& file : files) {
        outputs.push_back({file.path, std::string(dataFileKind(file))});
    }
    std::vector<NamedFile> inputs = {{layoutPath, "layout"}};
    for (const SpriteElement& e : doc.elements) inputs.push_back({e.sourcePath, "image"});
    if (const auto apart = checkOutputsApart(outputs, inputs); !apart) {
        error(err) << apart.failure().message << "\n";
        return kExitUsage;
    }

    FileWriteFailure writeFailure;
    ExportObserver observer;
    observer.writeFailure = &writeFailure;
    observer.beforeWriting = [&] { return !strict || warnings.count() == 0; };
    observer.spriteDone = [&](std::size_t index, bool decoded) {
        if (!decoded) {
            const std::string& source = doc.elements[index].sourcePath;
            warnings.warn("images could not be read",
                          "image " + quoted(source) + " could not be read; sprite " +
                              quoted(doc.elements[index].name) + " is left transparent");
        }
        progress.update("composing sprite", index + 1, doc.elements.size());
        // Writing a large sheet is the last step that takes a while; say what is being written.
        if (index + 1 == doc.elements.size() && doc.canvasWidth >= kSlowPngSide) {
            progress.announce("writing " + quoted(paths.png));
        }
    };

    std::size_t failed = 0;
    const ExportResult result = exportAtlas(doc, paths.png, data, files, observer, failed, png);
    progress.clear();
    switch (result) {
        case ExportResult::Success:
            if (!quiet) {
                reportSheetWritten(err, paths.png, doc.canvasWidth, doc.canvasHeight,
                                   doc.elements.size(), filledShare(doc));
            }
            return kExitSuccess;
        case ExportResult::Cancelled:  // only --strict cancels here
            return strictFailure(err, warnings);
        case ExportResult::NothingToExport:
            error(err) << "there are no sprites to export\n";
            break;
        case ExportResult::CouldNotCreateImage:
            error(err) << "could not create the " << doc.canvasWidth << "x" << doc.canvasHeight
                       << " image in memory\n";
            break;
        case ExportResult::PngWriteFailed:
            reportWriteFailure(err, "spritesheet", writeFailure);
            break;
        case ExportResult::XmlWriteFailed:
            reportWriteFailure(err, dataFileKind(files[failed]), writeFailure);
            break;
        case ExportResult::AlongsideWriteFailed:
            reportWriteFailure(err, "file", writeFailure);
            break;
    }
    return kExitFailure;
}

int exportLayout(const ExportCommand& command, std::ostream& err, ProgressLine& progress,
                 WarningLog& warnings) {
    const std::string& path = command.layoutPath;
    if (const std::string_view reason = unreadableReason(path); !reason.empty()) {
        error(err) << "cannot read the layout " << quoted(path) << ": " << reason << "\n";
        return kExitFailure;
    }
    const auto bytes = readLayoutFileBytes(path);
    if (!bytes) {
        error(err) << "cannot read the layout " << quoted(path) << "\n";
        return kExitFailure;
    }
    const std::string_view text = layoutTextOf(*bytes);

    Document doc;
    doc.canvasWidth = command.canvasSide;
    doc.canvasHeight = command.canvasSide;
    doc.elements = parseLayoutText(text);
    if (doc.elements.empty()) {
        error(err) << "the layout " << quoted(path) << " holds no sprites; nothing to export\n";
        return kExitFailure;
    }
    // As the editor's export, the sheet keeps its size and cuts off what crosses its edge.
    if (const std::size_t cut = countCutOffSprites(doc.elements, doc.canvasWidth, doc.canvasHeight);
        cut > 0) {
        const std::string side = std::to_string(command.canvasSide);
        warnings.warn("cut-off warnings were given",
                      std::to_string(cut) + " of " + std::to_string(doc.elements.size()) +
                          " sprites do not fit on the " + side + "x" + side +
                          " sheet and are cut off at its edge");
    }
    return writeAtlas(doc, path, command.output, command.formats, command.png, err, progress,
                      warnings, command.strict, command.quiet);
}

}  // namespace

int runCommand(const Options& options, std::ostream& out, std::ostream& err, bool showProgress) {
    ProgressLine progress(err, showProgress);
    if (const auto* help = std::get_if<ShowHelp>(&options)) {
        out << usageText(help->command);
        return kExitSuccess;
    }
    if (std::holds_alternative<ShowVersion>(options)) {
        out << "vorlim-pack " << VORLIM_VERSION << "\n";
        return kExitSuccess;
    }
    WarningLog warnings(err, progress);
    if (const auto* command = std::get_if<ExportCommand>(&options)) {
        setWorkerThreads(command->jobs);
        return exportLayout(*command, err, progress, warnings);
    }
    if (const auto* command = std::get_if<BuildCommand>(&options)) {
        setWorkerThreads(command->jobs);
        return buildProjectFile(*command, out, err, progress, warnings);
    }
    if (const auto* command = std::get_if<InspectCommand>(&options)) {
        return inspectAtlases(*command, out, err);
    }
    if (const auto* command = std::get_if<ImportCommand>(&options)) {
        return importSprites(*command, err);
    }
    if (const auto* command = std::get_if<SplitCommand>(&options)) return splitSheet(*command, err);
    const auto& command = std::get<PackCommand>(options);
    setWorkerThreads(command.jobs);
    return packImages(command, err, progress, warnings);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool showProgress) {
    auto parsed = parseCommandLine(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        error(err) << usage->message << " (see vorlim-pack --help)\n";
        return kExitUsage;
    }
    return runCommand(std::get<Options>(parsed), out, err, showProgress);
}

}  // namespace vorlim::cli
