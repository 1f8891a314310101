#include "cli/build_project.h"

#include <ostream>
#include <variant>

#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "cli/pack_images.h"
#include "document/image_import.h"
#include "document/quoted_text.h"
#include "project/project_build.h"
#include "project/project_file.h"

namespace vorlim::cli {

int buildProjectFile(const BuildCommand& command, std::ostream& out, std::ostream& err,
                     ProgressLine& progress, WarningLog& warnings) {
    auto read = readProjectFile(command.projectPath);
    if (const auto* reason = std::get_if<std::string>(&read)) {
        error(err) << "cannot read the project " << quoted(command.projectPath) << ": " << *reason
                   << "\n";
        return kExitFailure;
    }
    BuildRequest request;
    request.project = std::get<Project>(std::move(read));
    request.folder = projectFolder(command.projectPath);
    request.output = command.output;
    request.force = command.force;
    const std::string output = buildOutput(request, fileNameWithoutExtension(command.projectPath));

    ProgressLineWork decoding(progress, "adding image");
    const BuildOutcome outcome = buildProject(request, output, progressSteps(progress, decoding));
    if (outcome.upToDate) {
        out << "vorlim-pack: " << quoted(output) << " is up to date; nothing was built (--force "
            << "builds anyway)\n";
        return kExitSuccess;
    }
    return reportAtlasOutcome(outcome.atlas, request.project.atlas.pack, err, progress, warnings);
}

}  // namespace vorlim::cli
