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
#include "atlas/sprite_names.h"
#include "document/image_batch.h"
#include "document/image_import.h"
#include "document/imaging/png_writer.h"
#include "document/io/file_identity.h"
#include "document/io/output_set.h"
#include "document/layout_text.h"
#include "document/path_text.h"
#include "document/quoted_text.h"
#include "export/atlas_build.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "export/sheet_compose.h"
#include "pack/identical.h"
#include "pack/pack_sheets.h"
#include "pack/trim.h"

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
    std::shared_ptr<const Image> image;  // shared by every sprite of the same file
    PixelRect region;                    // the part that is packed
};

// Each file decoded once, all of them together; the ones that do not decode are reported in
// the order given.
std::vector<Sprite> loadSprites(const std::vector<std::string>& paths,
                                const AtlasProgress& progress,
                                std::vector<AtlasWarning>& warnings) {
    std::vector<std::shared_ptr<const Image>> images;
    LongWork atOnce;
    (progress.decoding ? *progress.decoding : atOnce)
        .run("Adding images...",
             [&](WorkProgress& steps) { images = decodeImageFiles(paths, steps); });
    if (progress.decoded) progress.decoded();
    std::vector<Sprite> sprites;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (images[i]) {
            sprites.push_back(
                {path, fileNameWithoutExtension(path), images[i], boundsOf(*images[i])});
        } else {
            const std::string_view reason = unreadableReason(path);
            warnings.push_back({"images were skipped",
                                "skipped " + quoted(path) + ": " +
                                    std::string(reason.empty() ? "not a readable image" : reason)});
        }
    }
    return sprites;
}

// Named by their paths below the root folder; the refusal when one lies outside it.
std::optional<AtlasFailure> nameByPaths(std::vector<Sprite>& sprites, const AtlasRequest& request) {
    const std::string root = request.formats.root.value_or(commonFolder(request.imagePaths));
    for (Sprite& s : sprites) {
        const std::optional<std::string> name = pathBelow(s.path, root);
        if (!name) {
            return failureOf(
                AtlasFailureKind::Refused,
                "the image " + quoted(s.path) + " is not inside the root folder " + quoted(root));
        }
        s.name = *name;
    }
    return std::nullopt;
}

void warnAboutSameNames(const std::vector<Sprite>& sprites, std::vector<AtlasWarning>& warnings) {
    std::map<std::string, std::size_t> counts;
    for (const Sprite& s : sprites) ++counts[s.name];
    for (const Sprite& s : sprites) {
        std::size_t& count = counts[s.name];
        if (count < 2) continue;
        warnings.push_back({"names were given to several sprites",
                            std::to_string(count) + " sprites are named " + quoted(s.name) +
                                "; every reader of the atlas keeps only one of them"});
        count = 0;  // once per name
    }
}

// Resampled as the export scales, each file once.
std::optional<AtlasFailure> scaleSprites(std::vector<Sprite>& sprites, double factor) {
    std::unordered_map<const Image*, std::shared_ptr<const Image>> scaled;
    for (Sprite& s : sprites) {
        auto& done = scaled[s.image.get()];
        if (!done) {
            const auto side = [&](int n) {
                return static_cast<int>(std::max(1.0, std::round(n * factor)));
            };
            std::optional<Image> image =
                resampleMitchell(*s.image, side(s.image->width), side(s.image->height));
            if (!image) {
                std::ostringstream message;
                message << "the image " << quoted(s.path) << " is too large to scale by " << factor;
                return failureOf(AtlasFailureKind::Failed, message.str());
            }
            done = std::make_shared<const Image>(std::move(*image));
        }
        s.image = done;
        s.region = boundsOf(*done);
    }
    return std::nullopt;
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
        std::vector<ImageRegion> regions;
        for (const Sprite& s : sprites) regions.push_back({s.image.get(), s.region});
        plan.aliasOf = findIdenticalRegions(regions);
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        if (plan.aliasOf[i]) continue;
        plan.packed.push_back(i);
        plan.sizes.push_back({static_cast<float>(sprites[i].region.width),
                              static_cast<float>(sprites[i].region.height)});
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

AtlasFailure notFitting(const PackPlan& plan, std::size_t unplaced, const AtlasRequest& request) {
    const PackSettings& settings = request.settings;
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
    std::vector<const Image*> sources;
    for (const Sprite& s : sprites) sources.push_back(s.image.get());
    std::optional<std::size_t> notComposed;
    OutputSet outputs;
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        outputs.add(paths[sheet].png, [&, sheet](FileSink& file) {
            const AtlasSheet& size = data.sheets[sheet];
            if (progress.composing) progress.composing(sheet, data.sheets.size());
            std::optional<Image> image = composeSheet(data, sheet, sources, settings.extrude);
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
    if (notComposed) {
        const AtlasSheet& size = data.sheets[*notComposed];
        return failureOf(AtlasFailureKind::Failed,
                         "could not create the " + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " image in memory");
    }
    std::string_view what = "layout";
    if (const auto dataFile = failedDataFile(data, files, *written.failure)) {
        what = dataFileKind(files[*dataFile]);
    }
    for (const ExportPaths& sheet : paths) {
        if (written.failure->path == sheet.png) what = "spritesheet";
    }
    return failureOf(AtlasFailureKind::Failed, writeFailureMessage(what, *written.failure));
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
    std::vector<Sprite> sprites = loadSprites(request.imagePaths, progress, outcome.warnings);
    if (sprites.empty()) {
        return failed(failureOf(AtlasFailureKind::Failed,
                                "none of the images could be read; nothing to export"));
    }
    if (request.formats.names == SpriteNames::Path) {
        if (auto failure = nameByPaths(sprites, request)) return failed(std::move(*failure));
    }
    warnAboutSameNames(sprites, outcome.warnings);
    if (settings.scale != 1) {
        if (auto failure = scaleSprites(sprites, settings.scale))
            return failed(std::move(*failure));
    }
    if (settings.trim) {
        for (Sprite& s : sprites) s.region = opaqueBounds(*s.image);
    }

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
        sheets.push_back({std::string(fileNameOf(paths[k].png)), plan.result.sheets[k].width,
                          plan.result.sheets[k].height});
    }
    std::vector<PackedSprite> packed;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SheetPlacement& at = *places[i];
        packed.push_back({sprites[i].name, sprites[i].image->width, sprites[i].image->height,
                          sprites[i].region, at.sheet, atlasCoordinate(at.placement.x),
                          atlasCoordinate(at.placement.y), at.placement.rotated, plan.aliasOf[i]});
    }
    AtlasData data =
        atlasDataFor(packed, std::move(sheets), settings.rotation, settings.premultiply);
    data.pivot = request.formats.pivot;
    data.godotFolder = request.formats.godotFolder;
    if (std::string refusal = unwritableName(data, request.formats); !refusal.empty()) {
        return failed(failureOf(AtlasFailureKind::Refused, std::move(refusal)));
    }

    if (request.stopOnWarnings && !outcome.warnings.empty()) {
        return failed(failureOf(AtlasFailureKind::StoppedByWarnings, {}));
    }
    std::vector<std::string> pngs;
    for (const ExportPaths& sheet : paths) pngs.push_back(sheet.png);
    const std::vector<AtlasDataFile> files = atlasDataFiles(request.formats.formats, pngs);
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
