#include "project/project_build.h"

#include <filesystem>

#include "atlas/atlas_messages.h"
#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "atlas/sprite_slices.h"
#include "base/quoted_text.h"
#include "document/document.h"
#include "document/sprite_extras.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "project/build_record.h"
#include "project/project_file.h"

// std::quoted is in scope through <iomanip> (argument-dependent lookup), hence vorlim::quoted.
namespace vorlim {

namespace {

namespace fs = std::filesystem;

std::string joined(const std::string& folder, const std::string& path) {
    if (folder.empty() || fs::path(path).is_absolute()) return path;
    return (fs::path(folder) / path).lexically_normal().generic_string();
}

AtlasFailure failure(AtlasFailureKind kind, std::string message) {
    AtlasFailure f;
    f.kind = kind;
    f.message = std::move(message);
    return f;
}

// The sprites where they were placed, at their sizes, as the editor's export draws them.
AtlasOutcome buildOnCanvas(const BuildRequest& request, const std::string& output,
                           const AtlasProgress& progress) {
    const Project& project = request.project;
    const AtlasSettings& settings = project.atlas;
    Document doc;
    doc.canvasWidth = project.canvasSide;
    doc.canvasHeight = project.canvasSide;
    for (const ProjectSprite& s : project.sprites) {
        doc.elements.push_back({1, s.x, s.y, s.width, s.height, s.path, s.name, 0,
                                std::uint8_t{s.lockAspect}, s.pivot, s.borders, s.padding});
    }
    const std::string png = exportPathsFor(output).png;
    AtlasOutcome outcome;
    AtlasData data = atlasDataOf(doc.elements, png, doc.canvasWidth, doc.canvasHeight);
    data.pivot = settings.formats.pivot;
    // Only sprites with borders ask, a handful: each is decoded once more for its size.
    addSpriteExtras(data, doc.elements, [](const SpriteElement& sprite) {
        const std::optional<Image> picture = loadSpritePicture(sprite.sourcePath);
        return picture ? std::optional(PictureSize{picture->width, picture->height}) : std::nullopt;
    });
    addAnimations(data, settings.formats, project.animations, outcome.warnings);
    FormatOptions formats = settings.formats;
    if (formats.godotRoot) formats.godotRoot = joined(request.folder, *formats.godotRoot);
    auto loaded = withTemplates(formats, request.folder);
    if (auto* refusal = std::get_if<std::string>(&loaded)) {
        outcome.failure = failure(AtlasFailureKind::Failed, std::move(*refusal));
        return outcome;
    }
    formats = std::get<FormatOptions>(std::move(loaded));
    if (auto refusal = placeInGodotProject(formats, png, data)) {
        outcome.failure = failure(AtlasFailureKind::Refused, std::move(*refusal));
        return outcome;
    }
    if (std::string refusal = unwritableName(data, settings.formats); !refusal.empty()) {
        outcome.failure = failure(AtlasFailureKind::Refused, std::move(refusal));
        return outcome;
    }
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats.formats, std::span(&png, 1));

    FileWriteFailure writeFailure;
    ExportObserver observer;
    observer.writeFailure = &writeFailure;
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
            outcome.failure = failure(AtlasFailureKind::StoppedByWarnings, {});
            break;
        case ExportResult::NothingToExport:
            outcome.failure = failure(AtlasFailureKind::Failed, "there are no sprites to export");
            break;
        case ExportResult::CouldNotCreateImage:
            outcome.failure =
                failure(AtlasFailureKind::Failed,
                        "could not create the " + std::to_string(doc.canvasWidth) + "x" +
                            std::to_string(doc.canvasHeight) + " image in memory");
            break;
        case ExportResult::PngWriteFailed:
        case ExportResult::AlongsideWriteFailed:
            outcome.failure =
                failure(AtlasFailureKind::Failed, writeFailureMessage("spritesheet", writeFailure));
            break;
        case ExportResult::XmlWriteFailed:
            outcome.failure =
                failure(AtlasFailureKind::Failed,
                        writeFailureMessage(dataFileKind(files[failed]), writeFailure));
            break;
    }
    return outcome;
}

AtlasRequest packRequest(const BuildRequest& request, const std::string& output) {
    const Project& project = request.project;
    const AtlasSettings& settings = project.atlas;
    AtlasRequest atlas;
    for (const ProjectSprite& s : project.sprites) {
        atlas.sprites.push_back(
            {s.path, s.name, SpriteSize{s.width, s.height}, s.pivot, s.borders, s.padding});
    }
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
    return atlas;
}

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
    // Absolute, so that a build from another folder of the same files is the same build.
    const auto absolute = [](const std::string& path) {
        return fs::absolute(path).lexically_normal().string();
    };
    std::vector<std::string> inputs;
    for (const ProjectSprite& s : request.project.sprites) inputs.push_back(absolute(s.path));
    // A template that changed makes other data files.
    for (const TemplateChoice& t : request.project.atlas.formats.templates) {
        inputs.push_back(absolute(joined(request.folder, t.path)));
    }
    // The output is part of what went in: the same project built elsewhere is another build.
    const std::string settings = projectFileText(request.project, request.folder).value_or("");
    const std::string hash = buildInputHash(settings + "\n" + absolute(output), inputs);
    const std::string record = buildRecordPath(output);
    if (!request.force && isUpToDate(record, hash)) {
        outcome.upToDate = true;
        return outcome;
    }
    // A build makes the folder it writes into, as build tools do.
    const fs::path folder = fs::path(exportPathsFor(output).png).parent_path();
    std::error_code error;
    if (!folder.empty() && !fs::is_directory(folder) && !fs::create_directories(folder, error)) {
        outcome.atlas.failure =
            failure(AtlasFailureKind::Failed, "could not make the folder " +
                                                  vorlim::quoted(folder.string()) + ": " +
                                                  error.message() + "; nothing was written");
        return outcome;
    }
    outcome.atlas = request.project.atlas.algorithm == AtlasAlgorithm::Canvas
                        ? buildOnCanvas(request, output, progress)
                        : packAtlas(packRequest(request, output), progress);
    if (outcome.atlas.failure) return outcome;
    if (const FileWriteResult written = writeBuildRecord(record, {hash, outcome.atlas.written});
        !written) {
        outcome.atlas.warnings.push_back({"build records could not be written",
                                          writeFailureMessage("build record", *written.failure) +
                                              "; the next build builds again"});
    }
    return outcome;
}

}  // namespace vorlim
