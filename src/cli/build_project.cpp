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
#include "project/project_watch.h"

namespace vorlim::cli {

namespace {

// One build of the project as its file now reads; the files it read (the sprites', then the
// templates) are kept in `inputs` for a watch, and how many are images in `images`.
// Returns the exit status.
int buildOnce(const BuildCommand& command, std::ostream& out, std::ostream& err,
              ProgressLine& progress, WarningLog& warnings, std::vector<std::string>& inputs,
              std::size_t& images) {
    auto read = readProjectFile(command.projectPath);
    if (!read) {
        error(err) << "cannot read the project " << quoted(command.projectPath) << ": "
                   << read.failure().message << "\n";
        return kExitFailure;
    }
    BuildRequest request;
    request.project = std::move(*read);
    request.folder = projectFolder(command.projectPath);
    request.projectPath = command.projectPath;
    request.output = command.output;
    request.force = command.force;
    request.allowOutside = command.allowOutside;
    request.inputsInside = command.inputsInside;
    if (command.memoryBytes) request.memoryBytes = *command.memoryBytes;
    inputs.clear();
    for (const ProjectSprite& sprite : request.project.sprites) inputs.push_back(sprite.path);
    images = inputs.size();
    // Templates are read from the project's folder; a change to one is watched as to an image.
    for (const TemplateChoice& t : request.project.atlas.formats.templates) {
        const std::filesystem::path path(t.path);
        inputs.push_back(path.is_absolute() ? t.path : (request.folder / path).string());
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
    std::vector<std::string> inputs;
    std::size_t images = 0;
    if (!command.watch) return buildOnce(command, out, err, progress, warnings, inputs, images);
    // A watch lives on between builds, where pictures cut from shared blocks would keep the
    // blocks' memory.
    useHugePageArena(false);
    WatchLoop loop;
    loop.files = [&] {
        std::vector<std::string> files{command.projectPath};
        files.insert(files.end(), inputs.begin(), inputs.end());
        return files;
    };
    loop.build = [&] {
        // Each build counts its own warnings.
        WarningLog each(err, progress);
        buildOnce(command, out, err, progress, each, inputs, images);
        out << "vorlim-pack: watching " << quoted(command.projectPath) << " and its " << images
            << (images == 1 ? " image" : " images") << " for changes; Ctrl+C ends the watch\n"
            << std::flush;
    };
    loop.stop = stopWatching;
    watchAndBuild(loop);
    return kExitSuccess;
}

}  // namespace vorlim::cli
