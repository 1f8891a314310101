#include "cli/build_project.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <variant>

#include "base/huge_page_arena.h"
#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/pack_images.h"
#include "document/image_import.h"
#include "project/project_build.h"
#include "project/project_file.h"
#include "project/project_folders.h"
#include "project/project_watch.h"

namespace vorlim::cli {

namespace {

// What a build read, for a watch: the files (the sprites', then the templates), how many of
// them are images, and the project's folders with every folder below them.
struct BuildInputs {
    std::vector<std::string> files;
    std::size_t images = 0;
    std::vector<std::string> folders;
};

// One build of the project as its file now reads, its inputs kept in `inputs`. Returns the exit
// status.
int buildOnce(const BuildCommand& command, std::ostream& out, std::ostream& err,
              ProgressLine& progress, WarningLog& warnings, BuildInputs& inputs) {
    auto read = readProjectFile(command.projectPath);
    if (!read) {
        error(err) << "cannot read the project " << quoted(command.projectPath) << ": "
                   << read.failure().message << "\n";
        return kExitFailure;
    }
    BuildRequest request;
    // A folder's files are listed anew at each build.
    request.project = withFolderImages(std::move(*read));
    request.folder = projectFolder(command.projectPath);
    request.projectPath = command.projectPath;
    request.output = command.output;
    request.force = command.force;
    request.allowOutside = command.allowOutside;
    request.inputsInside = command.inputsInside;
    if (command.memoryBytes) request.memoryBytes = *command.memoryBytes;
    inputs = {};
    for (const ProjectSprite& sprite : request.project.sprites) inputs.files.push_back(sprite.path);
    inputs.images = inputs.files.size();
    // Templates are read from the project's folder; a change to one is watched as to an image.
    for (const TemplateChoice& t : request.project.atlas.formats.templates) {
        const std::filesystem::path path(t.path);
        inputs.files.push_back(path.is_absolute() ? t.path : (request.folder / path).string());
    }
    if (command.watch) {
        for (const ProjectFolder& folder : request.project.folders) {
            const FolderScan scan = scanProjectFolder(folder);
            inputs.folders.insert(inputs.folders.end(), scan.folders.begin(), scan.folders.end());
        }
    }
    const std::string output = buildOutput(request, fileNameWithoutExtension(command.projectPath));

    ProgressLineWork decoding(progress, "adding image");
    ProgressLineWork encoding(progress, "");
    const BuildOutcome outcome =
        buildProject(request, output, progressSteps(progress, decoding, encoding));
    if (outcome.upToDate) {
        // The build that made the outputs warned of these; they still hold.
        for (const AtlasWarning& w : outcome.atlas.warnings) warnings.warn(w.kind, w.text);
        out << "vorlim-pack: " << quoted(output) << " is up to date; nothing was built (--force "
            << "builds anyway)\n";
        return kExitSuccess;
    }
    const int status = reportAtlasOutcome(outcome.atlas, request.project.atlas.pack, err, progress,
                                          warnings, !command.quiet);
    if (command.watch && status == kExitSuccess)
        out << "vorlim-pack: built " << quoted(output) << "\n";
    return status;
}

}  // namespace

int buildProjectFile(const BuildCommand& command, std::ostream& out, std::ostream& err,
                     ProgressLine& progress, WarningLog& warnings,
                     const std::function<bool()>& stopWatching) {
    BuildInputs inputs;
    if (!command.watch) return buildOnce(command, out, err, progress, warnings, inputs);
    // A watch lives on between builds, where pictures cut from shared blocks would keep the
    // blocks' memory.
    useHugePageArena(false);
    WatchLoop loop;
    loop.files = [&] {
        std::vector<std::string> files{command.projectPath};
        files.insert(files.end(), inputs.files.begin(), inputs.files.end());
        return files;
    };
    loop.folders = [&] { return inputs.folders; };
    loop.build = [&] {
        // Each build counts its own warnings.
        WarningLog each(err, progress);
        buildOnce(command, out, err, progress, each, inputs);
        const std::size_t images = inputs.images;
        out << "vorlim-pack: watching " << quoted(command.projectPath) << " and its " << images
            << (images == 1 ? " image" : " images") << " for changes; Ctrl+C ends the watch\n"
            << std::flush;
    };
    loop.stop = stopWatching;
    watchAndBuild(loop);
    return kExitSuccess;
}

}  // namespace vorlim::cli
