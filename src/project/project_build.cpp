#include "project/project_build.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "atlas/atlas_messages.h"
#include "atlas/atlas_sprites.h"
#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "atlas/output_clash.h"
#include "atlas/sprite_slices.h"
#include "base/quoted_text.h"
#include "document/document.h"
#include "document/nine_patch.h"
#include "document/sprite_extras.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "export/cut_off.h"
#include "export/sprite_compose.h"
#include "image/codecs/image_codecs.h"
#include "io/file_read.h"
#include "io/output_set.h"
#include "project/build_record.h"
#include "project/project_file.h"
#include "project/project_sprites.h"

// std::quoted is in scope through <iomanip> (argument-dependent lookup), hence vorlim::quoted.
namespace vorlim {

namespace {

namespace fs = std::filesystem;

std::string joined(const std::string& folder, const std::string& path) {
    if (folder.empty() || fs::path(path).is_absolute()) return path;
    return (fs::path(folder) / path).lexically_normal().generic_string();
}

// The hash of every read the build's decoding made of each image, so that the record says what
// the outputs were made from: an image changed between two reads leaves no record.
class ReadHashes {
  public:
    // Reads `path` once, hashes the bytes and decodes them; as loadSpritePicture with
    // `withoutMarkers`.
    std::optional<Image> decode(const std::string& path, bool withoutMarkers) {
        std::optional<Image> decoded;
        // Read as loadImageFile reads, so that a file no decoder wants is still refused unread.
        if (const auto bytes = readWholeFile(path, kImageHeadBytes, imageReadLimit)) {
            const std::optional<FileStamp> stamp = fileStamp(path);
            // Of a file read in part (its picture ends early) the rest is hashed afterwards.
            if (stamp && static_cast<std::uint64_t>(stamp->size) == bytes->size()) {
                const std::lock_guard lock(mutex_);
                seen_[path].push_back(bytesHash(*bytes));
            }
            decoded = decodeImage(*bytes);
        }
        if (decoded && withoutMarkers && isNinePatchPath(path)) {
            return withoutMarkerBorder(*decoded);
        }
        return decoded;
    }

    // The first image whose bytes at any read differ from `before` (those the decoding did not
    // read whole, from what they hold now).
    std::optional<std::string> changed(const std::vector<ProjectSprite>& sprites,
                                       const std::vector<std::optional<std::string>>& before) {
        const std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const auto reads = seen_.find(sprites[i].path);
            if (reads == seen_.end()) {
                if (fileContentHash(sprites[i].path) != before[i]) return sprites[i].path;
                continue;
            }
            for (const std::string& read : reads->second) {
                if (read != before[i]) return sprites[i].path;
            }
        }
        return std::nullopt;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<std::string>> seen_;
};

// The files the project names before it is built: the first sheet of each atlas and its data
// files (further sheets and a format's files per sprite are known once it is packed).
std::vector<NamedFile> namedOutputs(const BuildRequest& request, const std::string& output) {
    const AtlasSettings& settings = request.project.atlas;
    std::vector<AtlasVariant> variants{{}};
    if (settings.algorithm != AtlasAlgorithm::Canvas && !settings.variants.empty()) {
        variants = settings.variants;
    }
    std::vector<NamedFile> files;
    for (const AtlasVariant& variant : variants) {
        const std::string png = exportPathsFor(variantOutput(output, variant.suffix)).png;
        files.push_back({png, "spritesheet"});
        for (const AtlasDataFile& file :
             atlasDataFiles(settings.formats.formats, std::span(&png, 1))) {
            if (!file.format->files) files.push_back({file.path, std::string(dataFileKind(file))});
        }
        // A template's file, named as its format will name it once the template is read.
        for (const TemplateChoice& t : settings.formats.templates) {
            AtlasFormat named;
            named.name = t.path;
            named.extension = t.extension;
            const AtlasFormat* format = &named;
            for (const AtlasDataFile& file :
                 atlasDataFiles(std::span(&format, 1), std::span(&png, 1))) {
                files.push_back({file.path, "atlas data"});
            }
        }
    }
    return files;
}

std::vector<NamedFile> namedInputs(const BuildRequest& request) {
    std::vector<NamedFile> inputs;
    if (!request.projectPath.empty()) inputs.push_back({request.projectPath, "project"});
    for (const ProjectSprite& s : request.project.sprites) inputs.push_back({s.path, "image"});
    return inputs;
}

FileBounds boundsOf(const BuildRequest& request) {
    FileBounds bounds;
    if (!request.output && !request.allowOutside) bounds.outputsIn = request.folder;
    if (request.inputsInside) bounds.inputsIn = request.folder;
    return bounds;
}

AtlasResult<void> refusedFiles(const std::vector<NamedFile>& outputs, const BuildRequest& request) {
    const std::vector<NamedFile> inputs = namedInputs(request);
    if (auto apart = checkOutputsApart(outputs, inputs); !apart) return apart;
    return outsideBounds(outputs, inputs, boundsOf(request));
}

// As the export of the editor and the CLI warns: sprites cut off at the canvas's edge, and
// names that several sprites share, of which the atlas keeps one.
void warnAboutTheCanvas(const Document& doc, std::vector<AtlasWarning>& warnings) {
    if (const std::size_t cut = countCutOffSprites(doc.elements, doc.canvasWidth, doc.canvasHeight);
        cut > 0) {
        const std::string side = std::to_string(doc.canvasWidth);
        warnings.push_back({"cut-off warnings were given",
                            std::to_string(cut) + " of " + std::to_string(doc.elements.size()) +
                                " sprites do not fit on the " + side + "x" + side +
                                " sheet and are cut off at its edge"});
    }
    std::vector<std::string> names;
    for (const SpriteElement& e : doc.elements) names.push_back(e.name);
    warnAboutSameNames(names, warnings);
}

// A 9-patch image's markers give its borders and padding where the project keeps none, as they
// do when it is packed.
void readNinePatchMarks(ElementList& elements, ReadHashes& reads) {
    for (SpriteElement& e : elements) {
        if (!isNinePatchPath(e.sourcePath) || (e.borders && e.padding)) continue;
        const std::optional<Image> marked = reads.decode(e.sourcePath, false);
        if (!marked) continue;
        const auto patch = readNinePatch(*marked);
        if (const auto* read = std::get_if<NinePatch>(&patch)) {
            if (!e.borders) e.borders = read->marks.borders;
            if (!e.padding) e.padding = read->marks.padding;
        }
    }
}

// The sprites where they were placed, at their sizes, as the editor's export draws them.
AtlasOutcome buildOnCanvas(const BuildRequest& request, const std::string& output,
                           const AtlasProgress& progress, ReadHashes& reads) {
    const Project& project = request.project;
    const AtlasSettings& settings = project.atlas;
    Document doc;
    doc.canvasWidth = project.canvasSide;
    doc.canvasHeight = project.canvasSide;
    doc.elements = elementsOf(project);
    readNinePatchMarks(doc.elements, reads);
    const std::string png = exportPathsFor(output).png;
    AtlasOutcome outcome;
    warnAboutTheCanvas(doc, outcome.warnings);
    AtlasData data = atlasDataOf(doc.elements, png, doc.canvasWidth, doc.canvasHeight);
    data.pivot = settings.formats.pivot;
    // Only sprites with borders ask, a handful: each is decoded once more for its size.
    addSpriteExtras(data, doc.elements, [&](const SpriteElement& sprite) {
        const std::optional<Image> picture = reads.decode(sprite.sourcePath, true);
        return picture ? std::optional(PictureSize{picture->width, picture->height}) : std::nullopt;
    });
    addAnimations(data, settings.formats, project.animations, outcome.warnings);
    FormatOptions formats = settings.formats;
    if (formats.godotRoot) formats.godotRoot = joined(request.folder, *formats.godotRoot);
    auto loaded = withTemplates(formats, request.folder);
    if (!loaded) {
        outcome.failure = std::move(loaded.failure());
        return outcome;
    }
    formats = std::move(*loaded);
    if (auto placed = placeInGodotProject(formats, png, data); !placed) {
        outcome.failure = std::move(placed.failure());
        return outcome;
    }
    if (auto names = checkWritableNames(data, settings.formats); !names) {
        outcome.failure = std::move(names.failure());
        return outcome;
    }
    if (std::string changed = changedXmlName(data, formats); !changed.empty()) {
        outcome.warnings.push_back({"names were changed", std::move(changed)});
    }
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats.formats, std::span(&png, 1));
    // The files of a format that writes one per sprite are named only now.
    std::vector<NamedFile> outputs{{png, "spritesheet"}};
    for (std::string& path : atlasDataFilePaths(data, files)) {
        outputs.push_back({std::move(path), "file"});
    }
    if (auto named = refusedFiles(outputs, request); !named) {
        outcome.failure = std::move(named.failure());
        return outcome;
    }

    FileWriteFailure writeFailure;
    ExportObserver observer;
    observer.writeFailure = &writeFailure;
    observer.decode = [&](const std::string& path) { return reads.decode(path, true); };
    observer.beforeWriting = [&] { return !settings.strict || outcome.warnings.empty(); };
    observer.spriteDone = [&](std::size_t index, bool decoded) {
        if (!decoded) {
            outcome.warnings.push_back({"images could not be read",
                                        "image " + vorlim::quoted(doc.elements[index].sourcePath) +
                                            " could not be read; sprite " +
                                            vorlim::quoted(doc.elements[index].name) +
                                            " is left transparent"});
        }
        if (index + 1 == doc.elements.size()) {
            if (progress.composing) progress.composing(0, 1);
            if (doc.canvasWidth >= kSlowPngSide && progress.writingLarge) {
                progress.writingLarge(png);
            }
        }
    };
    std::size_t failed = 0;
    const ExportResult result = exportAtlas(doc, png, data, files, observer, failed, settings.png);
    switch (result) {
        case ExportResult::Success:
            outcome.written.push_back(png);
            for (std::string& path : atlasDataFilePaths(data, files))
                outcome.written.push_back(std::move(path));
            outcome.atlases.push_back({std::move(data), {png}});
            break;
        case ExportResult::Cancelled:  // only strict cancels here
            outcome.failure = failureOf(AtlasFailureKind::StoppedByWarnings, {});
            break;
        case ExportResult::NothingToExport:
            outcome.failure = failureOf(AtlasFailureKind::Failed, "there are no sprites to export");
            break;
        case ExportResult::CouldNotCreateImage:
            outcome.failure =
                failureOf(AtlasFailureKind::Failed,
                          "could not create the " + std::to_string(doc.canvasWidth) + "x" +
                              std::to_string(doc.canvasHeight) + " image in memory");
            break;
        case ExportResult::PngWriteFailed:
        case ExportResult::AlongsideWriteFailed:
            outcome.failure = failureOf(AtlasFailureKind::Failed,
                                        writeFailureMessage("spritesheet", writeFailure));
            break;
        case ExportResult::XmlWriteFailed:
            outcome.failure =
                failureOf(AtlasFailureKind::Failed,
                          writeFailureMessage(dataFileKind(files[failed]), writeFailure));
            break;
    }
    return outcome;
}

AtlasRequest packRequest(const BuildRequest& request, const std::string& output,
                         ReadHashes& reads) {
    const Project& project = request.project;
    const AtlasSettings& settings = project.atlas;
    AtlasRequest atlas;
    for (const ProjectSprite& s : project.sprites) atlas.sprites.push_back(atlasSpriteOf(s));
    atlas.animations = project.animations;
    atlas.output = output;
    atlas.variants = settings.variants;
    atlas.canvasSide = project.canvasSide;
    atlas.settings = settings.pack;
    atlas.settings.algorithm = settings.algorithm == AtlasAlgorithm::MaxRects
                                   ? PackAlgorithm::MaxRects
                                   : PackAlgorithm::Rows;
    atlas.formats = settings.formats;
    if (atlas.formats.root) atlas.formats.root = joined(request.folder, *atlas.formats.root);
    if (atlas.formats.godotRoot) {
        atlas.formats.godotRoot = joined(request.folder, *atlas.formats.godotRoot);
    }
    for (TemplateChoice& t : atlas.formats.templates) t.path = joined(request.folder, t.path);
    atlas.png = settings.png;
    atlas.stopOnWarnings = settings.strict;
    if (!request.projectPath.empty()) atlas.alsoRead.push_back({request.projectPath, "project"});
    atlas.bounds = boundsOf(request);
    atlas.memoryBytes = request.memoryBytes;
    atlas.decode = [&reads](const std::string& path) { return reads.decode(path, false); };
    return atlas;
}

// Makes the folder the outputs go into, as build tools do; one that another build made at the
// same time is as good.
}  // namespace

std::string buildOutput(const BuildRequest& request, const std::string& projectName) {
    if (request.output) return *request.output;
    const std::string& own = request.project.atlas.output;
    return joined(request.folder, own.empty() ? projectName : own);
}

BuildOutcome buildProject(const BuildRequest& request, const std::string& output,
                          const AtlasProgress& progress) {
    BuildOutcome outcome;
    outcome.output = output;
    const std::string record = buildRecordPath(output);
    std::vector<NamedFile> outputs = namedOutputs(request, output);
    outputs.push_back({record, "build record"});
    if (auto files = refusedFiles(outputs, request); !files) {
        outcome.atlas.failure = std::move(files.failure());
        return outcome;
    }

    // Made first, for the lock beside the record that keeps two builds of one output apart from
    // the record's reading to its writing.
    if (auto made = makeOutputFolder(output); !made) {
        outcome.atlas.failure = std::move(made.failure());
        return outcome;
    }
    const RunLock oneBuildAtATime(record);

    // Absolute, so that a build from another folder of the same files is the same build.
    const auto absolute = [](const std::string& path) {
        return fs::absolute(path).lexically_normal().string();
    };
    std::vector<std::string> inputs, readPaths;
    for (const ProjectSprite& s : request.project.sprites) {
        inputs.push_back(absolute(s.path));
        readPaths.push_back(s.path);
    }
    // A template that changed makes other data files.
    for (const TemplateChoice& t : request.project.atlas.formats.templates) {
        inputs.push_back(absolute(joined(request.folder, t.path)));
        readPaths.push_back(joined(request.folder, t.path));
    }
    // The output is part of what went in: the same project built elsewhere is another build.
    const auto text = projectFileText(request.project, request.folder);
    const std::string settings = text ? *text : "";
    const std::vector<std::optional<std::string>> before = inputFileHashes(readPaths);
    const std::string hash = buildInputHash(settings + "\n" + absolute(output), inputs, before);
    std::vector<std::string> leftovers;
    for (const NamedFile& file : outputs) leftovers.push_back(file.path);
    if (!request.force) {
        outputs.pop_back();  // the record itself
        std::vector<std::string> expected;
        for (const NamedFile& file : outputs) expected.push_back(file.path);
        if (auto found = upToDateRecord(record, hash, expected)) {
            removeLeftovers(leftovers);
            outcome.upToDate = true;
            outcome.atlas.warnings = std::move(found->warnings);
            return outcome;
        }
    }
    if (request.afterHashing) request.afterHashing();
    removeLeftovers(leftovers);
    ReadHashes reads;
    outcome.atlas = request.project.atlas.algorithm == AtlasAlgorithm::Canvas
                        ? buildOnCanvas(request, output, progress, reads)
                        : packAtlas(packRequest(request, output, reads), progress);
    if (outcome.atlas.failure) return outcome;
    if (const auto changed = reads.changed(request.project.sprites, before)) {
        // What was written may be of either content: the next build builds again.
        std::error_code ignored;
        fs::remove(record, ignored);
        outcome.atlas.warnings.push_back(
            {"images changed during the build",
             "the image " + vorlim::quoted(*changed) +
                 " changed while the atlas was built; the next build builds again"});
        return outcome;
    }
    if (const FileWriteResult written =
            writeBuildRecord(record, {hash, outcome.atlas.written, outcome.atlas.warnings});
        !written) {
        outcome.atlas.warnings.push_back({"build records could not be written",
                                          writeFailureMessage("build record", *written.failure) +
                                              "; the next build builds again"});
    }
    return outcome;
}

AtlasResult<ComposedAtlas> previewProject(const BuildRequest& request, const std::string& output,
                                          const ImageDecoder& decode,
                                          const std::function<bool()>& stopped) {
    const ImageDecoder read =
        decode ? decode : ImageDecoder([](const std::string& path) { return loadImageFile(path); });
    const Project& project = request.project;
    if (project.atlas.algorithm != AtlasAlgorithm::Canvas) {
        ReadHashes unused;
        AtlasRequest atlas = packRequest(request, output, unused);
        atlas.decode = read;
        return composeAtlasSheets(atlas, stopped);
    }
    const ElementList elements = elementsOf(project);
    std::optional<Image> canvas = Image::create(project.canvasSide, project.canvasSide);
    if (!canvas) {
        const std::string side = std::to_string(project.canvasSide);
        return failureOf(AtlasFailureKind::Failed,
                         "could not create the " + side + "x" + side + " image in memory");
    }
    prepareForDrawing(*canvas);
    ComposeHooks hooks;
    // As buildOnCanvas draws them: a 9-patch image without its marker border.
    hooks.decode = [&](const std::string& path) -> std::optional<Image> {
        if (stopped && stopped()) return std::nullopt;
        std::optional<Image> decoded = read(path);
        if (decoded && isNinePatchPath(path)) return withoutMarkerBorder(*decoded);
        return decoded;
    };
    composeSprites(*canvas, elements, hooks);
    if (stopped && stopped()) return failureOf(AtlasFailureKind::Failed, {});
    ComposedAtlas composed;
    composed.data =
        atlasDataOf(elements, exportPathsFor(output).png, project.canvasSide, project.canvasSide);
    composed.sheets.push_back(std::move(*canvas));
    for (std::size_t i = 0; i < composed.data.frames.size(); ++i) composed.spriteOf.push_back(i);
    return composed;
}

}  // namespace vorlim
