#include "cli/pack_images.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/sheet_summary.h"
#include "export/atlas_export.h"
#include "io/file_identity.h"
#include "io/file_read.h"
#include "pack/pack_sheets.h"
#include "project/project_folders.h"

namespace vorlim::cli {

namespace {

// The images named, a folder standing for the images below it in natural order, named by their
// path below it unless --names asks otherwise.
std::vector<AtlasSprite> spritesOf(const PackCommand& command) {
    std::vector<AtlasSprite> sprites;
    for (const std::string& path : command.imagePaths) {
        if (pathKind(path) != PathKind::Directory) {
            sprites.push_back({path, {}, {}});
            continue;
        }
        for (const FolderEntry& entry : folderImages({path})) {
            std::optional<std::string> name;
            if (command.formats.names == SpriteNames::File) name = folderSpriteName(entry);
            sprites.push_back({entry.path, std::move(name), {}});
        }
    }
    return sprites;
}

// The file that --layout would overwrite although the run reads or writes it otherwise, as
// "the spritesheet 'a.png'"; empty when there is none. --layout goes with one sheet only.
std::string layoutClash(const PackCommand& command, const std::vector<AtlasSprite>& sprites) {
    const std::string& layout = *command.layoutPath;
    const ExportPaths paths = exportPathsFor(command.output);
    if (namesSameFile(layout, paths.png)) return "the spritesheet " + quoted(paths.png);
    if (namesSameFile(layout, paths.xml)) return "the atlas XML " + quoted(paths.xml);
    for (const AtlasSprite& image : sprites) {
        if (namesSameFile(layout, image.path)) return "the image " + quoted(image.path);
    }
    return {};
}

AtlasRequest requestOf(const PackCommand& command, std::vector<AtlasSprite> sprites) {
    AtlasRequest request;
    request.sprites = std::move(sprites);
    request.output = command.output;
    request.canvasSide = command.canvasSide;
    request.settings = command.settings;
    request.formats = command.formats;
    request.png = command.png;
    request.layoutPath = command.layoutPath;
    request.stopOnWarnings = command.strict;
    if (command.memoryBytes) request.memoryBytes = *command.memoryBytes;
    return request;
}

// With the options that would let the sprites fit.
void reportNotFitting(std::ostream& err, const AtlasFailure& failure,
                      const PackSettings& settings) {
    const SpritesNotFitting& notFitting = *failure.notFitting;
    error(err) << failure.message;
    std::vector<std::string> helps;
    if (notFitting.holdingSide > 0) {
        helps.push_back(std::string(settings.autoSize ? "" : "--size auto ") + "--max-size " +
                        std::to_string(notFitting.holdingSide));
    }
    if (notFitting.eachFitsAlone) helps.emplace_back("--multipack");
    if (notFitting.scale > 0) {
        std::ostringstream scale;
        scale << "--scale " << notFitting.scale;
        helps.push_back(scale.str());
    }
    if (helps.empty()) {
        err << ", not even on one of " << kLargestSheetSide << " pixels";
    } else {
        err << "; ";
        for (std::size_t i = 0; i < helps.size(); ++i) {
            err << (i == 0 ? "" : i + 1 == helps.size() ? " or " : ", ") << helps[i];
        }
        err << (helps.size() == 1 ? " would hold them" : " would each hold them");
    }
    err << "; nothing was written\n";
}

}  // namespace

int packImages(const PackCommand& command, std::ostream& err, ProgressLine& progress,
               WarningLog& warnings) {
    std::vector<AtlasSprite> sprites = spritesOf(command);
    if (command.layoutPath) {
        if (const std::string clash = layoutClash(command, sprites); !clash.empty()) {
            error(err) << "option '--layout' names " << clash
                       << ", which it would overwrite (see vorlim-pack --help)\n";
            return kExitUsage;
        }
    }
    // As a build does, the run makes the folder it writes into.
    if (auto made = makeOutputFolder(command.output); !made) {
        AtlasOutcome outcome;
        outcome.failure = std::move(made.failure());
        return reportAtlasOutcome(outcome, command.settings, err, progress, warnings);
    }
    ProgressLineWork decoding(progress, "adding image");
    ProgressLineWork encoding(progress, "");
    const AtlasProgress steps = progressSteps(progress, decoding, encoding);
    return reportAtlasOutcome(packAtlas(requestOf(command, std::move(sprites)), steps),
                              command.settings, err, progress, warnings, !command.quiet);
}

AtlasProgress progressSteps(ProgressLine& progress, LongWork& decoding, LongWork& encoding) {
    AtlasProgress steps;
    steps.decoding = &decoding;
    steps.encoding = &encoding;
    steps.decoded = [&progress] { progress.clear(); };
    steps.composing = [&progress](std::size_t sheet, std::size_t sheets) {
        progress.update("composing sheet", sheet + 1, sheets);
    };
    steps.writingLarge = [&progress](const std::string& png) {
        progress.announce("writing " + quoted(png));
    };
    return steps;
}

int reportAtlasOutcome(const AtlasOutcome& outcome, const PackSettings& settings, std::ostream& err,
                       ProgressLine& progress, WarningLog& warnings, bool summarize) {
    progress.clear();
    for (const AtlasWarning& warning : outcome.warnings) warnings.warn(warning.kind, warning.text);
    if (!outcome.failure) {
        if (summarize) {
            for (const BuiltAtlas& atlas : outcome.atlases) reportSheetsWritten(err, atlas);
        }
        return kExitSuccess;
    }
    const AtlasFailure& failure = *outcome.failure;
    switch (failure.kind) {
        case AtlasFailureKind::StoppedByWarnings:
            return strictFailure(err, warnings);
        case AtlasFailureKind::Refused:
            error(err) << failure.message << "\n";
            return kExitUsage;
        case AtlasFailureKind::Failed:
            break;
    }
    if (failure.notFitting) {
        reportNotFitting(err, failure, settings);
    } else {
        error(err) << failure.message << "\n";
    }
    return kExitFailure;
}

}  // namespace vorlim::cli
