#include "atlas/pack_atlas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas_messages.h"
#include "atlas/atlas_sprites.h"
#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "atlas/image_set.h"
#include "atlas/output_clash.h"
#include "atlas/sprite_slices.h"
#include "atlas/texture_pages.h"
#include "base/parallel_work.h"
#include "base/path_text.h"
#include "base/quoted_text.h"
#include "document/layout_text.h"
#include "export/atlas_build.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "export/sheet_compose.h"
#include "image/png/png_writer.h"
#include "io/file_identity.h"
#include "io/output_set.h"
#include "pack/pack_sheets.h"

namespace vorlim {

namespace {

PackOptions packOptionsFor(const PackSettings& settings) {
    PackOptions options;
    options.algorithm = settings.algorithm;
    options.padding = settings.padding;
    options.border = borderOnBlockGrid(settings);
    options.extrude = settings.extrude;
    options.allowRotation = settings.rotate;
    options.effort = settings.effort;
    options.effortMilliseconds = static_cast<int>(std::lround(settings.effortSeconds * 1000));
    return options;
}

SheetLimits sheetLimitsFor(const AtlasRequest& request) {
    const PackSettings& settings = request.settings;
    SheetLimits limits;
    if (!settings.autoSize) limits.fixed = SheetSize{request.canvasSide, request.canvasSide};
    // A side that grows to whole blocks stays within the longest side.
    const int block = textureBlockSide(settings.textures);
    limits.maxSide = settings.maxSide / block * block;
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

std::vector<std::optional<std::size_t>> aliasesOf(const std::vector<SpriteImage>& images,
                                                  const AtlasRequest& request) {
    if (!request.settings.alias) return std::vector<std::optional<std::size_t>>(images.size());
    std::vector<const SpriteImage*> alike;
    for (const SpriteImage& image : images) alike.push_back(&image);
    return identicalSpriteImages(alike);
}

PackPlan planPacking(const std::vector<SpriteImage>& images,
                     std::vector<std::optional<std::size_t>> aliasOf, const AtlasRequest& request) {
    PackPlan plan;
    plan.aliasOf = std::move(aliasOf);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (plan.aliasOf[i]) continue;
        plan.packed.push_back(i);
        plan.sizes.push_back(onBlockGrid({static_cast<float>(images[i].region.width),
                                          static_cast<float>(images[i].region.height)},
                                         request.settings));
    }
    plan.result = packSheets(plan.sizes, packOptionsFor(request.settings), sheetLimitsFor(request));
    // The pages cover whole blocks of every format; the sheet grows with them, so that its PNG,
    // its data file and its pages give one size.
    const int block = textureBlockSide(request.settings.textures);
    for (SheetSize& sheet : plan.result.sheets) {
        sheet.width = (sheet.width + block - 1) / block * block;
        sheet.height = (sheet.height + block - 1) / block * block;
    }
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

// Per sprite, whether its image is too large for an empty sheet.
std::vector<bool> tooLargeForASheet(const PackPlan& plan, const AtlasRequest& request) {
    std::vector<bool> tooLarge(plan.sizes.size());
    for (std::size_t k = 0; k < plan.sizes.size(); ++k) {
        tooLarge[k] = !packSmallestSheet({plan.sizes[k]}, packOptionsFor(request.settings),
                                         sheetLimitsFor(request));
    }
    std::vector<std::optional<std::size_t>> packedAt(plan.aliasOf.size());
    for (std::size_t k = 0; k < plan.packed.size(); ++k) packedAt[plan.packed[k]] = k;
    std::vector<bool> perSprite(plan.aliasOf.size());
    for (std::size_t i = 0; i < plan.aliasOf.size(); ++i) {
        const std::size_t own = plan.aliasOf[i] ? *plan.aliasOf[i] : i;
        perSprite[i] = packedAt[own] && tooLarge[*packedAt[own]];
    }
    return perSprite;
}

constexpr std::size_t kNamedSprites = 3;

// "'a', 'b', 'c' and 4 more" of the sprites `which` marks.
std::string spriteNames(const std::vector<bool>& which, const std::vector<LoadedSprite>& sprites) {
    std::string names;
    std::size_t named = 0;
    std::size_t more = 0;
    for (std::size_t i = 0; i < which.size() && i < sprites.size(); ++i) {
        if (!which[i]) continue;
        if (named == kNamedSprites) {
            ++more;
            continue;
        }
        names += (named++ > 0 ? ", " : "") + vorlim::quoted(sprites[i].name);
    }
    if (more > 0) names += " and " + std::to_string(more) + " more";
    return names;
}

// The --scale that brings the largest of the sprites `which` marks within `side`, rounded down
// to hundredths; 0 when none is larger.
double scaleToFit(const PackPlan& plan, const std::vector<bool>& which, int side, double scale) {
    std::vector<std::optional<std::size_t>> packedAt(plan.aliasOf.size());
    for (std::size_t k = 0; k < plan.packed.size(); ++k) packedAt[plan.packed[k]] = k;
    double longest = 0;
    for (std::size_t i = 0; i < which.size(); ++i) {
        const std::size_t own = plan.aliasOf[i] ? *plan.aliasOf[i] : i;
        if (!which[i] || !packedAt[own]) continue;
        const PackSize& size = plan.sizes[*packedAt[own]];
        longest =
            std::max({longest, static_cast<double>(size.width), static_cast<double>(size.height)});
    }
    if (longest <= side) return 0;
    return std::floor(scale * side / longest * 100) / 100;
}

AtlasFailure notFitting(const PackPlan& plan, std::size_t unplaced, const AtlasRequest& request,
                        const std::vector<LoadedSprite>& sprites) {
    const PackSettings& settings = request.settings;
    const std::vector<bool> tooLarge = tooLargeForASheet(plan, request);
    const auto tooLargeCount =
        static_cast<std::size_t>(std::count(tooLarge.begin(), tooLarge.end(), true));
    // With multipack only the sprites too large for an empty sheet stop the run; the others
    // found no place only because packing stopped.
    std::vector<bool> named = tooLarge;
    if (settings.multipack && tooLargeCount > 0) {
        unplaced = tooLargeCount;
    } else {
        const std::vector<std::optional<SheetPlacement>> places = placementsOf(plan);
        for (std::size_t i = 0; i < named.size(); ++i) named[i] = !places[i];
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
    // The grid may be what makes a sprite too large: say whose blocks it keeps to.
    if (const int block = placementBlockSide(settings); block > 1) {
        message << " in cells of whole " << block << "-pixel blocks (";
        for (std::size_t i = 0; i < settings.textures.formats.size(); ++i) {
            message << (i == 0 ? "" : ", ") << textureFormatInfo(settings.textures.formats[i]).name;
        }
        message << ")";
    }
    message << ": " << spriteNames(named, sprites);
    AtlasFailure failure = failureOf(AtlasFailureKind::Failed, message.str());
    failure.notFitting = SpritesNotFitting{unplaced, plan.aliasOf.size(), holdingSide};
    failure.notFitting->eachFitsAlone = !settings.multipack && tooLargeCount == 0;
    failure.notFitting->scale = scaleToFit(
        plan, named, settings.autoSize ? settings.maxSide : request.canvasSide, settings.scale);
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

// As the editor's Add... makes them: the last one selected, aspect locked.
ElementList layoutElements(const std::vector<LoadedSprite>& sprites, const AtlasData& data,
                           const std::vector<std::optional<SheetPlacement>>& places) {
    ElementList elements;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        SpriteElement e;
        e.tag = kSpriteTag;
        e.x = places[i]->placement.x;
        e.y = places[i]->placement.y;
        e.width = static_cast<float>(data.frames[i].width);
        e.height = static_cast<float>(data.frames[i].height);
        e.sourcePath = sprites[i].asked.path;
        e.name = sprites[i].name;
        e.selected = i + 1 == sprites.size() ? 1 : 0;
        e.lockAspect = 1;
        elements.push_back(std::move(e));
    }
    return elements;
}

// One variant, packed and ready to compose.
struct PlannedAtlas {
    std::vector<AtlasSprite> sprites;  // as asked, of the images that were read
    std::vector<SpriteImage> images;   // scaled and trimmed, for this atlas
    double factor = 1;                 // the images' scale
    AtlasData data;
    std::vector<std::string> pngs;
    std::vector<AtlasDataFile> files;
    std::string layoutText;  // when the request asks for a layout
};

std::vector<SpriteImage> imagesOf(const std::vector<LoadedSprite>& sprites, std::size_t variant) {
    std::vector<SpriteImage> images;
    for (const LoadedSprite& s : sprites) images.push_back(s.images[variant]);
    return images;
}

// Whether every sprite found a place; warns about those cut off at a fixed canvas's edge and
// about a search cut short.
AtlasResult<void> checkPlaces(const PackPlan& plan, const AtlasRequest& request,
                              const std::vector<LoadedSprite>& sprites,
                              std::vector<AtlasWarning>& warnings) {
    const PackSettings& settings = request.settings;
    std::size_t unplaced = 0;
    for (const auto& place : placementsOf(plan)) unplaced += place ? 0 : 1;
    if (unplaced > 0) return notFitting(plan, unplaced, request, sprites);
    if (plan.result.searchCut) {
        warnings.push_back(
            {"the packing search was cut short",
             "best effort's search reached its time limit (effort-time) before its work was "
             "done: the sheet may be larger than the whole search finds, and differ from run to "
             "run"});
    }
    if (settings.algorithm == PackAlgorithm::Rows && !settings.autoSize && !settings.multipack) {
        warnAboutCutOff(plan, request, warnings);
    }
    return {};
}

// The base variant of an image-set packed on sheets the largest ratio smaller, and every
// variant placed from it.
AtlasResult<std::vector<PackPlan>> imageSetPlans(std::vector<LoadedSprite>& sprites,
                                                 const AtlasRequest& request,
                                                 std::vector<int>& ratios,
                                                 std::vector<AtlasWarning>& warnings) {
    auto planned = imageSetPlan(request);
    if (!planned) return std::move(planned.failure());
    const ImageSetPlan& set = *planned;
    ratios = set.ratios;
    auto aligned = alignForImageSet(sprites, request, set);
    if (!aligned) return std::move(aligned.failure());
    AtlasRequest baseLimits;
    baseLimits.settings = request.settings;
    baseLimits.settings.maxSide = set.maxSide;
    baseLimits.canvasSide = set.canvasSide;
    const PackPlan base = planPacking(imagesOf(sprites, set.base), std::move(*aligned), baseLimits);
    if (auto placed = checkPlaces(base, baseLimits, sprites, warnings); !placed) {
        AtlasFailure& failure = placed.failure();
        // Worded for the sheets of the largest variant, which keep the limits asked for.
        if (failure.notFitting) {
            failure.message +=
                " (the sheets of " + vorlim::quoted(request.variants[set.base].suffix) + ", " +
                std::to_string(set.largestRatio) + " times smaller than the largest variant's)";
            failure.notFitting->holdingSide *= set.largestRatio;
        }
        return std::move(failure);
    }
    std::vector<PackPlan> plans;
    for (const int ratio : set.ratios) {
        PackPlan plan = base;
        for (PackSize& size : plan.sizes) {
            size.width *= static_cast<float>(ratio);
            size.height *= static_cast<float>(ratio);
        }
        plan.result = scaledPacking(base.result, ratio);
        plans.push_back(std::move(plan));
    }
    return plans;
}

AtlasResult<PlannedAtlas> planAtlas(const std::vector<LoadedSprite>& sprites,
                                    const AtlasRequest& request, const AtlasVariant& variant,
                                    std::size_t index, const PackPlan& plan,
                                    std::vector<AtlasWarning>& warnings) {
    const PackSettings& settings = request.settings;
    std::vector<SpriteImage> images = imagesOf(sprites, index);
    const std::vector<std::optional<SheetPlacement>> places = placementsOf(plan);

    PlannedAtlas atlas;
    const std::string output = variantOutput(request.output, variant.suffix);
    std::vector<AtlasSheet> sheets;
    for (std::size_t k = 0; k < plan.result.sheets.size(); ++k) {
        atlas.pngs.push_back(sheetPaths(output, k).png);
        sheets.push_back({std::string(systemFileNameOf(atlas.pngs[k])), plan.result.sheets[k].width,
                          plan.result.sheets[k].height});
    }
    std::vector<PackedSprite> packed;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const SheetPlacement& at = *places[i];
        packed.push_back({sprites[i].name, images[i].width, images[i].height, images[i].region,
                          at.sheet, atlasCoordinate(at.placement.x),
                          atlasCoordinate(at.placement.y), at.placement.rotated, plan.aliasOf[i]});
    }
    atlas.data = atlasDataFor(packed, std::move(sheets), settings.rotation, settings.premultiply);
    atlas.data.pivot = request.formats.pivot;
    if (!settings.textures.formats.empty()) {
        for (const std::string& png : atlas.pngs) {
            std::vector<AtlasTexturePage>& pages = atlas.data.texturePages.emplace_back();
            for (TextureFormat format : settings.textures.formats) {
                const std::string page = texturePagePath(png, format, settings.textures.container);
                pages.push_back({format, settings.textures.container, settings.textures.srgb,
                                 std::string(systemFileNameOf(page))});
            }
        }
    }
    addSliceData(atlas.data, sprites, index, request.formats, request.animations, warnings);
    if (auto placed = placeInGodotProject(request.formats, atlas.pngs.front(), atlas.data);
        !placed) {
        return std::move(placed.failure());
    }
    if (auto names = checkWritableNames(atlas.data, request.formats); !names) {
        return std::move(names.failure());
    }
    if (std::string changed = changedXmlName(atlas.data, request.formats);
        !changed.empty() && index == 0) {
        warnings.push_back({"names were changed", std::move(changed)});
    }
    atlas.files = atlasDataFiles(request.formats.formats, atlas.pngs);
    if (request.layoutPath) {
        atlas.layoutText = serializeLayout(layoutElements(sprites, atlas.data, places));
    }
    for (const LoadedSprite& s : sprites) atlas.sprites.push_back(s.asked);
    atlas.images = std::move(images);
    atlas.factor = settings.scale * variant.scale;
    return atlas;
}

// Every file the run writes against every other and against the images it read.
AtlasResult<void> checkOutputsApart(const std::vector<PlannedAtlas>& atlases,
                                    const AtlasRequest& request,
                                    const std::vector<LoadedSprite>& sprites) {
    std::vector<NamedFile> outputs;
    for (const PlannedAtlas& atlas : atlases) {
        for (const std::string& png : atlas.pngs) outputs.push_back({png, "spritesheet"});
    }
    for (const PlannedAtlas& atlas : atlases) {
        for (const AtlasDataFile& file : atlas.files) {
            outputs.push_back({file.path, std::string(dataFileKind(file))});
        }
    }
    if (request.layoutPath) outputs.push_back({*request.layoutPath, "layout"});
    std::vector<NamedFile> inputs = request.alsoRead;
    for (const LoadedSprite& s : sprites) inputs.push_back({s.asked.path, "image"});
    if (auto apart = checkOutputsApart(outputs, inputs); !apart) return apart;
    // A format that writes a file per sprite names them only now.
    for (const PlannedAtlas& atlas : atlases) {
        for (std::string& path : atlasDataFilePaths(atlas.data, atlas.files)) {
            outputs.push_back({std::move(path), "file"});
        }
    }
    return outsideBounds(outputs, inputs, request.bounds);
}

// What a file of the set is called in messages.
std::string_view fileKind(const std::vector<PlannedAtlas>& atlases, const std::string& path) {
    for (const PlannedAtlas& atlas : atlases) {
        for (const std::string& png : atlas.pngs) {
            if (path == png) return "spritesheet";
        }
        if (const auto file = failedDataFile(atlas.data, atlas.files, {path})) {
            return dataFileKind(atlas.files[*file]);
        }
    }
    return "layout";
}

// One sheet as its PNG holds it: each sprite drawn from its file again, premultiplied when
// asked. None when an image could not be read again (`unreadable` names it) or memory ran out.
std::optional<Image> composedSheet(const PlannedAtlas& atlas, std::size_t sheet,
                                   const AtlasRequest& request,
                                   std::optional<std::string>& unreadable) {
    const PackSettings& settings = request.settings;
    AtlasData fromRegions = atlas.data;
    const SheetSources sheetImages =
        sheetSources(atlas.sprites, atlas.images, atlas.factor, request.memoryBytes, sheet,
                     settings.extrude, fromRegions, request.decode);
    if (sheetImages.unreadable) {
        unreadable = sheetImages.unreadable;
        return std::nullopt;
    }
    std::vector<const Image*> sources;
    for (const auto& source : sheetImages.images) sources.push_back(source.get());
    std::optional<Image> image = composeSheet(fromRegions, sheet, sources, settings.extrude);
    if (image && settings.premultiply) premultiplyAlpha(*image);
    return image;
}

// Every sheet's PNG, then the data files and the layout, as one set: all of them replace their
// targets or none does. Each sheet is composed only when its PNG is written, so one is held at
// a time.
AtlasResult<void> writeAtlases(const std::vector<PlannedAtlas>& atlases,
                               const AtlasRequest& request, const AtlasProgress& progress,
                               std::vector<std::string>& written) {
    const PackSettings& settings = request.settings;
    std::size_t sheetCount = 0;
    for (const PlannedAtlas& atlas : atlases) sheetCount += atlas.pngs.size();
    std::optional<std::pair<long long, long long>> notComposed;
    std::optional<std::string> notReadAgain;
    std::optional<Image> composed;  // the sheet whose pages are being written
    std::optional<std::string> textureFailure;
    OutputSet outputs;
    std::size_t shown = 0;
    for (const PlannedAtlas& atlas : atlases) {
        for (std::size_t sheet = 0; sheet < atlas.pngs.size(); ++sheet) {
            written.push_back(atlas.pngs[sheet]);
            outputs.add(atlas.pngs[sheet], [&, sheet, index = shown++](FileSink& file) {
                const AtlasSheet& size = atlas.data.sheets[sheet];
                if (progress.composing) progress.composing(index, sheetCount);
                std::optional<Image> image = composedSheet(atlas, sheet, request, notReadAgain);
                if (!image) {
                    if (!notReadAgain) notComposed = {size.width, size.height};
                    return false;
                }
                // Writing a large sheet is the last step that takes a while; say what is being
                // written.
                if (std::max(size.width, size.height) >= kSlowPngSide && progress.writingLarge) {
                    progress.writingLarge(atlas.pngs[sheet]);
                }
                if (!writePng(*image, file, request.png)) return false;
                // The pages that follow encode this sheet; the last of them lets it go.
                if (!settings.textures.formats.empty()) composed = std::move(image);
                return true;
            });
            const std::vector<TextureFormat>& formats = settings.textures.formats;
            for (std::size_t f = 0; f < formats.size(); ++f) {
                const std::string page =
                    texturePagePath(atlas.pngs[sheet], formats[f], settings.textures.container);
                written.push_back(page);
                outputs.add(page, [&, page, f, last = f + 1 == formats.size()](FileSink& file) {
                    if (!composed) return false;
                    TextureFileResult bytes;
                    LongWork atOnce;
                    (progress.encoding ? *progress.encoding : atOnce)
                        .run("encoding " + vorlim::quoted(page), [&](WorkProgress& steps) {
                            bytes = texturePageFile(*composed, settings.textures.formats[f],
                                                    settings, &steps);
                        });
                    if (last) composed.reset();
                    if (!bytes.error.empty()) {
                        textureFailure = bytes.error;
                        return false;
                    }
                    return file.write(bytes.bytes.data(), bytes.bytes.size());
                });
            }
        }
    }
    for (const PlannedAtlas& atlas : atlases) {
        addAtlasDataFiles(outputs, atlas.data, atlas.files);
        for (std::string& path : atlasDataFilePaths(atlas.data, atlas.files))
            written.push_back(std::move(path));
    }
    if (request.layoutPath) {
        outputs.add(*request.layoutPath, atlases.front().layoutText);
        written.push_back(*request.layoutPath);
    }
    const FileWriteResult result = outputs.write();
    if (result) return {};
    written.clear();
    if (textureFailure) return failureOf(AtlasFailureKind::Failed, *textureFailure);
    if (notReadAgain) {
        return failureOf(AtlasFailureKind::Failed,
                         "the image " + vorlim::quoted(*notReadAgain) +
                             " changed or could not be read again while the sheets were made");
    }
    if (notComposed) {
        return failureOf(AtlasFailureKind::Failed,
                         "could not create the " + std::to_string(notComposed->first) + "x" +
                             std::to_string(notComposed->second) + " image in memory");
    }
    return failureOf(AtlasFailureKind::Failed,
                     writeFailureMessage(fileKind(atlases, result.failure->path), *result.failure));
}

// Each atlas's sheets beside the same sheets of every variant, at their resolutions over its own.
void addImageSets(std::vector<PlannedAtlas>& atlases, const std::vector<int>& ratios) {
    for (std::size_t a = 0; a < atlases.size(); ++a) {
        PlannedAtlas& atlas = atlases[a];
        for (std::size_t v = 0; v < atlases.size(); ++v) {
            SheetResolution resolution{static_cast<double>(ratios[v]) / ratios[a], {}};
            for (const AtlasSheet& sheet : atlases[v].data.sheets) {
                resolution.imageFileNames.push_back(sheet.imageFileName);
            }
            atlas.data.resolutions.push_back(std::move(resolution));
        }
    }
}

// The sprites as read and the atlases planned from them.
struct PlannedRun {
    std::vector<LoadedSprite> sprites;
    std::vector<PlannedAtlas> atlases;
};

// A thousand images freed one after the other are a serial tail of the run, longer still where
// freeing hands memory back to the system; they are freed on every thread, the last holders of
// their pixels.
void releaseSprites(std::vector<LoadedSprite>& sprites) {
    constexpr std::size_t kSpritesATask = 64;
    parallelForEachIn(sprites.size(), kSpritesATask,
                      [&](std::size_t i) { sprites[i].images.clear(); });
    sprites.clear();
}

// Every image read and every variant packed and planned, ready to compose; none, with the
// failure in `outcome`, when that fails.
std::optional<PlannedRun> planRun(const AtlasRequest& request, const AtlasProgress& progress,
                                  AtlasOutcome& outcome) {
    const auto failed = [&](AtlasFailure failure) -> std::optional<PlannedRun> {
        outcome.failure = std::move(failure);
        return std::nullopt;
    };
    auto loaded = loadSprites(request, progress, outcome.warnings);
    if (!loaded) return failed(std::move(loaded.failure()));
    PlannedRun run;
    run.sprites = std::move(*loaded);
    std::vector<LoadedSprite>& sprites = run.sprites;
    if (sprites.empty()) {
        return failed(failureOf(AtlasFailureKind::Failed,
                                "none of the images could be read; nothing to export"));
    }
    if (request.formats.names == SpriteNames::Path) {
        if (auto named = nameByPaths(sprites, request); !named) {
            return failed(std::move(named.failure()));
        }
    }
    nameNinePatches(sprites);
    warnAboutSameNames(sprites, outcome.warnings);

    const std::vector<AtlasVariant> variants =
        request.variants.empty() ? std::vector<AtlasVariant>{{}} : request.variants;
    const bool imageSet = needsImageSet(request);
    std::vector<PackPlan> plans;
    std::vector<int> ratios;
    if (imageSet) {
        auto planned = imageSetPlans(sprites, request, ratios, outcome.warnings);
        if (!planned) return failed(std::move(planned.failure()));
        plans = std::move(*planned);
    }
    std::vector<PlannedAtlas>& atlases = run.atlases;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        if (!imageSet) {
            const std::vector<SpriteImage> images = imagesOf(sprites, v);
            plans.push_back(planPacking(images, aliasesOf(images, request), request));
            if (auto placed = checkPlaces(plans.back(), request, sprites, outcome.warnings);
                !placed) {
                return failed(std::move(placed.failure()));
            }
        }
        auto planned = planAtlas(sprites, request, variants[v], v, plans[v], outcome.warnings);
        if (!planned) return failed(std::move(planned.failure()));
        atlases.push_back(std::move(*planned));
    }
    if (imageSet) addImageSets(atlases, ratios);

    return run;
}

}  // namespace

std::string variantOutput(const std::string& output, const std::string& suffix) {
    if (suffix.empty()) return output;
    std::string png = exportPathsFor(output).png;
    png.insert(png.size() - 4, suffix);
    return png;
}

AtlasOutcome packAtlas(const AtlasRequest& request, const AtlasProgress& progress) {
    AtlasOutcome outcome;
    const auto failed = [&](AtlasFailure failure) {
        outcome.failure = std::move(failure);
        return outcome;
    };
    if (auto refused = refuseNinePatchLayout(request); !refused) {
        return failed(std::move(refused.failure()));
    }
    if (!request.formats.templates.empty()) {
        auto formats = withTemplates(request.formats, {});
        if (!formats) return failed(std::move(formats.failure()));
        AtlasRequest loaded = request;
        loaded.formats = std::move(*formats);
        return packAtlas(loaded, progress);
    }
    std::optional<PlannedRun> run = planRun(request, progress, outcome);
    if (!run) return outcome;
    std::vector<LoadedSprite>& sprites = run->sprites;
    std::vector<PlannedAtlas>& atlases = run->atlases;
    if (auto apart = checkOutputsApart(atlases, request, sprites); !apart) {
        return failed(std::move(apart.failure()));
    }

    if (request.stopOnWarnings && !outcome.warnings.empty()) {
        return failed(failureOf(AtlasFailureKind::StoppedByWarnings, {}));
    }
    if (auto wrote = writeAtlases(atlases, request, progress, outcome.written); !wrote) {
        return failed(std::move(wrote.failure()));
    }
    for (PlannedAtlas& atlas : atlases) {
        outcome.atlases.push_back({std::move(atlas.data), std::move(atlas.pngs)});
    }
    atlases.clear();
    releaseSprites(sprites);
    return outcome;
}

AtlasResult<ComposedAtlas> composeAtlasSheets(const AtlasRequest& request,
                                              const std::function<bool()>& stopped) {
    const auto wasStopped = [&] { return stopped && stopped(); };
    const AtlasFailure stop = failureOf(AtlasFailureKind::Failed, {});
    if (auto refused = refuseNinePatchLayout(request); !refused) return refused.failure();
    AtlasRequest shown = request;
    shown.formats.templates.clear();
    shown.variants.resize(std::min<std::size_t>(shown.variants.size(), 1));
    AtlasOutcome outcome;
    std::optional<PlannedRun> run = planRun(shown, {}, outcome);
    // A decoder that sees the stop gives up early, so the failure may be of the stop.
    if (wasStopped()) return stop;
    if (!run) return std::move(*outcome.failure);
    ComposedAtlas composed;
    PlannedAtlas& atlas = run->atlases.front();
    for (std::size_t sheet = 0; sheet < atlas.pngs.size(); ++sheet) {
        if (wasStopped()) return stop;
        std::optional<std::string> unreadable;
        std::optional<Image> image = composedSheet(atlas, sheet, shown, unreadable);
        if (!image) {
            const AtlasSheet& size = atlas.data.sheets[sheet];
            return failureOf(
                AtlasFailureKind::Failed,
                unreadable ? "the image " + vorlim::quoted(*unreadable) + " could not be read again"
                           : "could not create the " + std::to_string(size.width) + "x" +
                                 std::to_string(size.height) + " image in memory");
        }
        composed.sheets.push_back(std::move(*image));
    }
    // The images that were read keep the request's order.
    std::size_t next = 0;
    for (const LoadedSprite& s : run->sprites) {
        while (next < request.sprites.size() && request.sprites[next].path != s.asked.path) ++next;
        composed.spriteOf.push_back(next++);
    }
    composed.data = std::move(atlas.data);
    composed.warnings = std::move(outcome.warnings);
    releaseSprites(run->sprites);
    return composed;
}

AtlasResult<void> makeOutputFolder(const std::string& output) {
    const std::filesystem::path folder =
        std::filesystem::path(exportPathsFor(output).png).parent_path();
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder)) return {};
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return failureOf(AtlasFailureKind::Failed, "could not make the folder " +
                                                   vorlim::quoted(folder.string()) + ": " +
                                                   error.message() + "; nothing was written");
}

}  // namespace vorlim
