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
#include "pack/pack_sheets.h"

namespace vorlim::cli {

namespace {

// The file that --layout would overwrite although the run reads or writes it otherwise, as
// "the spritesheet 'a.png'"; empty when there is none. --layout goes with one sheet only.
std::string layoutClash(const PackCommand& command) {
    const std::string& layout = *command.layoutPath;
    const ExportPaths paths = exportPathsFor(command.output);
    if (namesSameFile(layout, paths.png)) return "the spritesheet " + quoted(paths.png);
    if (namesSameFile(layout, paths.xml)) return "the atlas XML " + quoted(paths.xml);
    for (const std::string& image : command.imagePaths) {
        if (namesSameFile(layout, image)) return "the image " + quoted(image);
    }
    return {};
}

AtlasRequest requestOf(const PackCommand& command) {
    AtlasRequest request;
    for (const std::string& path : command.imagePaths) request.sprites.push_back({path, {}, {}});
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
    if (command.layoutPath) {
        if (const std::string clash = layoutClash(command); !clash.empty()) {
            error(err) << "option '--layout' names " << clash
                       << ", which it would overwrite (see vorlim-pack --help)\n";
            return kExitUsage;
        }
    }
    // As a build does, the run makes the folder it writes into.
    if (auto refused = makeOutputFolder(command.output)) {
        AtlasOutcome outcome;
        outcome.failure = std::move(refused);
        return reportAtlasOutcome(outcome, command.settings, err, progress, warnings);
    }
    ProgressLineWork decoding(progress, "adding image");
    const AtlasProgress steps = progressSteps(progress, decoding);
    return reportAtlasOutcome(packAtlas(requestOf(command), steps), command.settings, err, progress,
                              warnings, !command.quiet);
}

AtlasProgress progressSteps(ProgressLine& progress, LongWork& decoding) {
    AtlasProgress steps;
    steps.decoding = &decoding;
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
