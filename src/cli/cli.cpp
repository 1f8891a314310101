#include "cli/cli.h"

#include <ostream>
#include <string_view>

#include "cli/progress_line.h"
#include "cli/quoted_text.h"
#include "document/codecs/image_codecs.h"
#include "document/editor.h"
#include "document/image_import.h"
#include "document/io/file_read.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "export/atlas_export.h"
#include "export/auto_arrange.h"

namespace vorlim::cli {

namespace {

constexpr int kSlowPngSide = 2048;

std::ostream& error(std::ostream& err) {
    return err << "vorlim-pack: ";
}

// Why a path that should be a readable file is not, or empty when it looks fine.
std::string_view unreadableReason(const std::string& path) {
    switch (pathKind(path)) {
        case PathKind::Missing:
            return "no such file";
        case PathKind::Directory:
            return "it is a folder";
        case PathKind::Other:
            return "not a regular file";
        case PathKind::RegularFile:
            return "";
    }
    return "";
}

int writeAtlas(const Document& doc, const std::string& output, std::ostream& err,
               ProgressLine& progress, const ImageDecoder& decode = {}) {
    const ExportPaths paths = exportPathsFor(output);
    ExportObserver observer;
    observer.decode = decode;
    observer.spriteDone = [&](std::size_t index, bool decoded) {
        if (!decoded) {
            progress.clear();
            const std::string& source = doc.elements[index].sourcePath;
            error(err) << "warning: image " << quoted(source) << " could not be read; sprite "
                       << quoted(doc.elements[index].name) << " is left transparent\n";
        }
        progress.update("composing sprite", index + 1, doc.elements.size());
        // Deflating a large sheet at the strongest level takes seconds on its own.
        if (index + 1 == doc.elements.size() && doc.canvasWidth >= kSlowPngSide) {
            progress.announce("writing " + quoted(paths.png));
        }
    };

    const ExportResult result = exportAtlas(doc, paths, observer);
    progress.clear();
    switch (result) {
        case ExportResult::Success:
            return kExitSuccess;
        case ExportResult::Cancelled:  // nothing here cancels
            break;
        case ExportResult::NothingToExport:
            error(err) << "there are no sprites to export\n";
            break;
        case ExportResult::CouldNotCreateImage:
            error(err) << "could not create the " << doc.canvasWidth << "x" << doc.canvasHeight
                       << " image in memory\n";
            break;
        case ExportResult::PngWriteFailed:
            error(err) << "could not write the spritesheet " << quoted(paths.png) << "\n";
            break;
        case ExportResult::XmlWriteFailed:
            error(err) << "could not write the atlas XML " << quoted(paths.xml)
                       << " (the spritesheet " << quoted(paths.png) << " was written)\n";
            break;
    }
    return kExitFailure;
}

int exportLayout(const ExportCommand& command, std::ostream& err, ProgressLine& progress) {
    const std::string& path = command.layoutPath;
    if (const std::string_view reason = unreadableReason(path); !reason.empty()) {
        error(err) << "cannot read the layout " << quoted(path) << ": " << reason << "\n";
        return kExitFailure;
    }
    const auto bytes = readWholeFile(path);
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
    return writeAtlas(doc, command.output, err, progress);
}

int packImages(const PackCommand& command, std::ostream& err, ProgressLine& progress) {
    Editor editor;
    editor.doc.canvasWidth = command.canvasSide;
    editor.doc.canvasHeight = command.canvasSide;

    ProgressLineWork work(progress, "adding image");
    editor.setWork(&work);
    std::vector<std::string> skipped;
    // Measured for the arrangement, the images are kept for composing where memory allows.
    KeptImages kept(kKeptSourceBytes);
    addImageFiles(editor, command.imagePaths, &skipped, Previews::Skip, &kept);
    editor.setWork(nullptr);
    progress.clear();
    for (const std::string& path : skipped) {
        const std::string_view reason = unreadableReason(path);
        error(err) << "warning: skipped " << quoted(path) << ": "
                   << (reason.empty() ? "not a readable image" : reason) << "\n";
    }
    if (editor.doc.elements.empty()) {
        error(err) << "none of the images could be read; nothing to export\n";
        return kExitFailure;
    }
    autoArrange(editor);

    const auto decode = [&](const std::string& path) {
        std::optional<Image> image = kept.take(path);
        return image ? std::move(image) : loadImageFile(path);
    };
    if (const int status = writeAtlas(editor.doc, command.output, err, progress, decode);
        status != kExitSuccess) {
        return status;
    }
    if (command.layoutPath && !writeLayoutFile(editor, *command.layoutPath)) {
        error(err) << "could not write the layout " << quoted(*command.layoutPath) << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int runCommand(const Options& options, std::ostream& out, std::ostream& err, bool showProgress) {
    ProgressLine progress(err, showProgress);
    if (std::holds_alternative<ShowHelp>(options)) {
        out << usageText();
        return kExitSuccess;
    }
    if (std::holds_alternative<ShowVersion>(options)) {
        out << "vorlim-pack " << VORLIM_VERSION << "\n";
        return kExitSuccess;
    }
    if (const auto* command = std::get_if<ExportCommand>(&options)) {
        return exportLayout(*command, err, progress);
    }
    return packImages(std::get<PackCommand>(options), err, progress);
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
