#include "atlas/pack_atlas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "atlas/atlas_messages.h"
#include "atlas/output_clash.h"
#include "atlas/sprite_images.h"
#include "atlas/sprite_names.h"
#include "document/image_batch.h"
#include "document/image_import.h"
#include "document/imaging/png_writer.h"
#include "document/io/file_identity.h"
#include "document/io/output_set.h"
#include "document/layout_text.h"
#include "document/path_text.h"
#include "document/quoted_text.h"
#include "document/utf8_text.h"
#include "export/atlas_build.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "export/sheet_compose.h"
#include "pack/pack_sheets.h"

namespace vorlim {

namespace {

AtlasFailure failureOf(AtlasFailureKind kind, std::string message) {
    AtlasFailure failure;
    failure.kind = kind;
    failure.message = std::move(message);
    return failure;
}

struct Sprite {
    std::string path;
    std::string name;
    SpriteImage image;
};

SpriteImageRules imageRulesFor(const AtlasRequest& request) {
    return {request.settings.scale, request.settings.trim, request.settings.alias,
            request.memoryBytes};
}

// Each file decoded once, all of them together, and at once scaled and trimmed, so that only the
// region each sheet needs is held for the whole run. The files that do not decode are reported
// in the order given; the failure when memory ran out or a file is too large to scale.
std::optional<AtlasFailure> loadSprites(const AtlasRequest& request, const AtlasProgress& progress,
                                        std::vector<Sprite>& sprites,
                                        std::vector<AtlasWarning>& warnings) {
    const std::vector<std::string>& paths = request.imagePaths;
    SpriteImages decoded;
    LongWork atOnce;
    (progress.decoding ? *progress.decoding : atOnce)
        .run("Adding images...", [&](WorkProgress& steps) {
            decoded = decodeSpriteImages(paths, imageRulesFor(request), steps);
        });
    if (progress.decoded) progress.decoded();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        SpriteImage& image = decoded.images[i];
        if (decoded.ends[i] == DecodeEnd::OutOfMemory) {
            return failureOf(AtlasFailureKind::Failed,
                             "memory ran out while reading the image " + quoted(path));
        }
        if (decoded.ends[i] == DecodeEnd::Decoded && image.tooLargeToScale) {
            std::ostringstream message;
            message << "the image " << quoted(path) << " is too large to scale by "
                    << request.settings.scale;
            return failureOf(AtlasFailureKind::Failed, message.str());
        }
        if (decoded.ends[i] == DecodeEnd::Decoded) {
            sprites.push_back({path, systemFileNameWithoutExtension(path), std::move(image)});
        } else {
            const std::string_view reason = unreadableReason(path);
            warnings.push_back({"images were skipped",
                                "skipped " + quoted(path) + ": " +
                                    std::string(reason.empty() ? "not a readable image" : reason)});
        }
    }
    return std::nullopt;
}

// Named by their paths below the root folder; the refusal when the root is no folder, or an
// image lies outside it or would get no name.
std::optional<AtlasFailure> nameByPaths(std::vector<Sprite>& sprites, const AtlasRequest& request) {
    const std::string root = request.formats.root.value_or(commonFolder(request.imagePaths));
    if (pathKind(root) != PathKind::Directory) {
        return failureOf(AtlasFailureKind::Refused,
                         "the root " + quoted(root) + " is not a folder");
    }
    for (Sprite& s : sprites) {
        const std::optional<std::string> name = pathBelow(s.path, root);
        if (!name) {
            return failureOf(
                AtlasFailureKind::Refused,
                "the image " + quoted(s.path) + " is not inside the root folder " + quoted(root));
        }
        if (name->empty() || *name == ".") {
            return failureOf(AtlasFailureKind::Refused, "the image " + quoted(s.path) +
                                                            " gets no name below the root folder " +
                                                            quoted(root));
        }
        s.name = *name;
    }
    return std::nullopt;
}

// Names are compared as the data files write them: bytes that are not UTF-8 become U+FFFD, so
// two names may become one.
void warnAboutSameNames(const std::vector<Sprite>& sprites, std::vector<AtlasWarning>& warnings) {
    std::map<std::string, std::size_t> counts;
    for (const Sprite& s : sprites) ++counts[sanitizeUtf8(s.name)];
    for (const Sprite& s : sprites) {
        std::size_t& count = counts[sanitizeUtf8(s.name)];
        if (count < 2) continue;
        warnings.push_back({"names were given to several sprites",
                            std::to_string(count) + " sprites are named " +
                                quoted(sanitizeUtf8(s.name)) +
                                "; every reader of the atlas keeps only one of them"});
        count = 0;  // once per name
    }
}

PackOptions packOptionsFor(const PackSettings& settings) {
    PackOptions options;
    options.algorithm = settings.algorithm;
    options.padding = settings.padding;
    options.border = settings.border;
    options.extrude = settings.extrude;
    options.allowRotation = settings.rotate;
    return options;
}

SheetLimits sheetLimitsFor(const AtlasRequest& request) {
    const PackSettings& settings = request.settings;
    SheetLimits limits;
    if (!settings.autoSize) limits.fixed = SheetSize{request.canvasSide, request.canvasSide};
    limits.maxSide = settings.maxSide;
    limits.powerOfTwo = settings.powerOfTwo;
    limits.square = settings.square;
    limits.multipack = settings.multipack;
    return limits;
}

// The sprites that are packed: all of them, or without aliases only the first of each image.
struct PackPlan {
    std::vector<std::optional<std::size_t>> aliasOf;  // per sprite
    std::vector<std::size_t> packed;                  // sprite indices, in order
    std::vector<PackSize> sizes;                      // of the packed sprites
    PackedSheets result;
};

PackPlan planPacking(const std::vector<Sprite>& sprites, const AtlasRequest& request) {
    PackPlan plan;
    plan.aliasOf.resize(sprites.size());
    if (request.settings.alias) {
        std::vector<const SpriteImage*> images;
        for (const Sprite& s : sprites) images.push_back(&s.image);
        plan.aliasOf = identicalSpriteImages(images);
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (plan.aliasOf[i]) continue;
        plan.packed.push_back(i);
        plan.sizes.push_back({static_cast<float>(sprites[i].image.region.width),
                              static_cast<float>(sprites[i].image.region.height)});
    }
    plan.result = packSheets(plan.sizes, packOptionsFor(request.settings), sheetLimitsFor(request));
    return plan;
}

// The placement of each sprite, its own or its alias's.
std::vector<std::optional<SheetPlacement>> placementsOf(const PackPlan& plan) {
    std::vector<std::optional<SheetPlacement>> places(plan.aliasOf.size());
    for (std::size_t k = 0; k < plan.packed.size(); ++k) {
        places[plan.packed[k]] = plan.result.sprites[k];
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (plan.aliasOf[i]) places[i] = places[*plan.aliasOf[i]];
    }
    return places;
}

// Rows on a fixed canvas keep the Layout button's behaviour: all listed, cut off at the edge.
void warnAboutCutOff(const PackPlan& plan, const AtlasRequest& request,
                     std::vector<AtlasWarning>& warnings) {
    PackOptions options = packOptionsFor(request.settings);
    options.sheetWidth = request.canvasSide;
    options.sheetHeight = request.canvasSide;
    std::vector<bool> cut(plan.packed.size());
    for (std::size_t k = 0; k < plan.packed.size(); ++k) {
        cut[plan.packed[k]] =
            !liesInsideSheet(plan.sizes[k], plan.result.sprites[k]->placement, options);
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < plan.aliasOf.size(); ++i) {
        if (plan.aliasOf[i] ? cut[*plan.aliasOf[i]] : cut[i]) ++count;
    }
    if (count == 0) return;
    const std::string side = std::to_string(request.canvasSide);
    warnings.push_back({"cut-off warnings were given",
                        std::to_string(count) + " of " + std::to_string(plan.aliasOf.size()) +
                            " sprites do not fit on the " + side + "x" + side +
                            " sheet and are cut off at its edge"});
}

// With multipack only the sprites too large for an empty sheet stop the run; the others found
// no place only because packing stopped.
std::size_t tooLargeForASheet(const PackPlan& plan, const AtlasRequest& request) {
    std::vector<bool> tooLarge(plan.sizes.size());
    for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
        tooLarge[k] = !packSmallestSheet({plan.sizes[k]}, packOptionsFor(request.settings),
                                         sheetLimitsFor(request));
    }
    std::vector<std::optional<std::size_t>> packedAt(plan.aliasOf.size());
    for (std::size_t k = 0; k < plan.packed.size(); ++k) packedAt[plan.packed[k]] = k;
    std::size_t count = 0;
    for (std::size_t i = 0; i < plan.aliasOf.size(); ++i) {
        const std::size_t own = plan.aliasOf[i] ? *plan.aliasOf[i] : i;
        if (packedAt[own] && tooLarge[*packedAt[own]]) ++count;
    }
    return count;
}

AtlasFailure notFitting(const PackPlan& plan, std::size_t unplaced, const AtlasRequest& request) {
    const PackSettings& settings = request.settings;
    if (settings.multipack) {
        if (const std::size_t tooLarge = tooLargeForASheet(plan, request); tooLarge > 0) {
            unplaced = tooLarge;
        }
    }
    SheetLimits largest = sheetLimitsFor(request);
    largest.fixed.reset();
    largest.maxSide = kLargestSheetSide;
    // With multipack each of them needs only a sheet of its own.
    std::vector<std::vector<PackSize>> groups(1);
    for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
        if (settings.multipack && plan.result.sprites[k]) continue;
        if (settings.multipack) groups.emplace_back();
        groups.back().push_back(plan.sizes[k]);
    }
    int holdingSide = 0;
    for (const std::vector<PackSize>& group : groups) {
        const auto holding = packSmallestSheet(group, packOptionsFor(settings), largest);
        if (!holding) {
            holdingSide = 0;
            break;
        }
        holdingSide = std::max({holdingSide, holding->sheet.width, holding->sheet.height});
    }
    std::ostringstream message;
    message << unplaced << " of " << plan.aliasOf.size() << " sprites do not fit on ";
    if (settings.autoSize) {
        message << "a sheet of at most " << settings.maxSide << " pixels";
    } else {
        message << "the " << request.canvasSide << "x" << request.canvasSide << " sheet";
    }
    AtlasFailure failure = failureOf(AtlasFailureKind::Failed, message.str());
    failure.notFitting = SpritesNotFitting{unplaced, plan.aliasOf.size(), holdingSide};
    return failure;
}

ExportPaths sheetPaths(const std::string& output, std::size_t sheet) {
    const ExportPaths first = exportPathsFor(output);
    if (sheet == 0) return first;
    // OUTPUT-1.png beside OUTPUT.png, keeping the extension's letter case.
    std::string png = first.png;
    png.insert(png.size() - 4, "-" + std::to_string(sheet));
    return exportPathsFor(png);
}

// Every sheet's PNG, then `alongside` (the data files `files`, a layout), as one set: all of them
// replace their targets or none does. Each sheet is composed only when its PNG is written, so
// one is held at a time.
std::optional<AtlasFailure> writeSheets(const AtlasData& data, const std::vector<Sprite>& sprites,
                                        const std::vector<ExportPaths>& paths,
                                        const AtlasRequest& request, const AtlasProgress& progress,
                                        std::span<const AtlasDataFile> files, OutputSet alongside) {
    const PackSettings& settings = request.settings;
    std::vector<std::string> imagePaths;
    std::vector<SpriteImage> images;
    for (const Sprite& s : sprites) {
        imagePaths.push_back(s.path);
        images.push_back(s.image);
    }
    std::optional<std::string> notReadAgain;
    std::optional<std::size_t> notComposed;
    OutputSet outputs;
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        outputs.add(paths[sheet].png, [&, sheet](FileSink& file) {
            const AtlasSheet& size = data.sheets[sheet];
            if (progress.composing) progress.composing(sheet, data.sheets.size());
            AtlasData fromRegions = data;
            const SheetSources sheetImages = sheetSources(
                imagePaths, images, imageRulesFor(request), sheet, settings.extrude, fromRegions);
            if (sheetImages.unreadable) {
                notReadAgain = sheetImages.unreadable;
                return false;
            }
            std::vector<const Image*> sources;
            for (const auto& source : sheetImages.images) sources.push_back(source.get());
            std::optional<Image> image =
                composeSheet(fromRegions, sheet, sources, settings.extrude);
            if (!image) {
                notComposed = sheet;
                return false;
            }
            if (settings.premultiply) premultiplyAlpha(*image);
            // Writing a large sheet is the last step that takes a while; say what is being written.
            if (std::max(size.width, size.height) >= kSlowPngSide && progress.writingLarge) {
                progress.writingLarge(paths[sheet].png);
            }
            return writePng(*image, file, request.png);
        });
    }
    outputs.append(std::move(alongside));
    const FileWriteResult written = outputs.write();
    if (written) return std::nullopt;
    if (notReadAgain) {
        return failureOf(AtlasFailureKind::Failed,
                         "the image " + quoted(*notReadAgain) +
                             " changed or could not be read again while the sheets were made");
    }
    if (notComposed) {
        const AtlasSheet& size = data.sheets[*notComposed];
        return failureOf(AtlasFailureKind::Failed,
                         "could not create the " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " image in memory");
    }
    std::string_view what = "layout";
    if (const auto dataFile = failedDataFile(files, *written.failure)) {
        what = dataFileKind(files[*dataFile]);
    }
    for (const ExportPaths& sheet : paths) {
        if (written.failure->path == sheet.png) what = "spritesheet";
    }
    return failureOf(AtlasFailureKind::Failed, writeFailureMessage(what, *written.failure));
}

// Every file the run writes against every other and against the images it read.
std::optional<std::string> outputsClash(const AtlasRequest& request,
                                        std::span<const std::string> pngs,
                                        std::span<const AtlasDataFile> files,
                                        const std::vector<Sprite>& sprites) {
    std::vector<NamedFile> outputs;
    for (const std::string& png : pngs) outputs.push_back({png, "spritesheet"});
    for (const AtlasDataFile& file : files) {
        outputs.push_back({file.path, std::string(dataFileKind(file))});
    }
    if (request.layoutPath) outputs.push_back({*request.layoutPath, "layout"});
    std::vector<NamedFile> inputs;
    for (const Sprite& s : sprites) inputs.push_back({s.path, "image"});
    return outputClash(outputs, inputs);
}

// As the editor's Add... makes them: the last one selected, aspect locked.
ElementList layoutElements(const std::vector<Sprite>& sprites, const AtlasData& data,
                           const std::vector<std::optional<SheetPlacement>>& places) {
    ElementList elements;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        SpriteElement e;
        e.tag = 1;
        e.x = places[i]->placement.x;
        e.y = places[i]->placement.y;
        e.width = static_cast<float>(data.frames[i].width);
        e.height = static_cast<float>(data.frames[i].height);
        e.sourcePath = sprites[i].path;
        e.name = sprites[i].name;
        e.selected = i + 1 == sprites.size() ? 1 : 0;
        e.lockAspect = 1;
        elements.push_back(std::move(e));
    }
    return elements;
}

}  // namespace

AtlasOutcome packAtlas(const AtlasRequest& request, const AtlasProgress& progress) {
    AtlasOutcome outcome;
    const auto failed = [&](AtlasFailure failure) {
        outcome.failure = std::move(failure);
        return outcome;
    };
    const PackSettings& settings = request.settings;
    std::vector<Sprite> sprites;
    if (auto failure = loadSprites(request, progress, sprites, outcome.warnings)) {
        return failed(std::move(*failure));
    }
    if (sprites.empty()) {
        return failed(failureOf(AtlasFailureKind::Failed,
                                "none of the images could be read; nothing to export"));
    }
    if (request.formats.names == SpriteNames::Path) {
        if (auto failure = nameByPaths(sprites, request)) return failed(std::move(*failure));
    }
    warnAboutSameNames(sprites, outcome.warnings);

    const PackPlan plan = planPacking(sprites, request);
    const std::vector<std::optional<SheetPlacement>> places = placementsOf(plan);
    std::size_t unplaced = 0;
    for (const auto& place : places) unplaced += place ? 0 : 1;
    if (unplaced > 0) return failed(notFitting(plan, unplaced, request));
    if (settings.algorithm == PackAlgorithm::Rows && !settings.autoSize && !settings.multipack) {
        warnAboutCutOff(plan, request, outcome.warnings);
    }

    std::vector<ExportPaths> paths;
    std::vector<AtlasSheet> sheets;
    for (std::size_t k = 0; k < plan.result.sheets.size(); ++k) {
        paths.push_back(sheetPaths(request.output, k));
        sheets.push_back({std::string(systemFileNameOf(paths[k].png)), plan.result.sheets[k].width,
                          plan.result.sheets[k].height});
    }
    std::vector<PackedSprite> packed;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SheetPlacement& at = *places[i];
        packed.push_back({sprites[i].name, sprites[i].image.width, sprites[i].image.height,
                          sprites[i].image.region, at.sheet, atlasCoordinate(at.placement.x),
                          atlasCoordinate(at.placement.y), at.placement.rotated, plan.aliasOf[i]});
    }
    AtlasData data =
        atlasDataFor(packed, std::move(sheets), settings.rotation, settings.premultiply);
    data.pivot = request.formats.pivot;
    if (std::string refusal = unwritableName(data, request.formats); !refusal.empty()) {
        return failed(failureOf(AtlasFailureKind::Refused, std::move(refusal)));
    }

    std::vector<std::string> pngs;
    for (const ExportPaths& sheet : paths) pngs.push_back(sheet.png);
    const std::vector<AtlasDataFile> files = atlasDataFiles(request.formats.formats, pngs);
    if (std::optional<std::string> clash = outputsClash(request, pngs, files, sprites)) {
        return failed(failureOf(AtlasFailureKind::Refused, std::move(*clash)));
    }

    if (request.stopOnWarnings && !outcome.warnings.empty()) {
        return failed(failureOf(AtlasFailureKind::StoppedByWarnings, {}));
    }
    OutputSet alongside;
    addAtlasDataFiles(alongside, data, files);
    if (request.layoutPath) {
        alongside.add(*request.layoutPath, serializeLayout(layoutElements(sprites, data, places)));
    }
    if (auto failure =
            writeSheets(data, sprites, paths, request, progress, files, std::move(alongside))) {
        return failed(std::move(*failure));
    }
    return outcome;
}

}  // namespace vorlim
