#include "cli/import_sprites.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "atlas/atlas_messages.h"
#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "import/atlas_import.h"
#include "import/atlas_readers.h"
#include "io/file_write.h"
#include "project/project_file.h"

namespace vorlim::cli {

namespace {

constexpr int kCanvasSides[] = {512, 1024, 2048, 4096};

// The smallest canvas that holds every sheet, or the largest.
int canvasFor(const std::vector<AtlasSheet>& sheets) {
    long long side = 0;
    for (const AtlasSheet& sheet : sheets) side = std::max({side, sheet.width, sheet.height});
    for (const int canvas : kCanvasSides) {
        if (side <= canvas) return canvas;
    }
    return kCanvasSides[3];
}

// The sprites where they lay on their sheet (a trimmed one's source box around its region), or
// to be packed anew.
Project projectOf(const ImportOutcome& imported, bool pack) {
    Project project;
    project.canvasSide = canvasFor(imported.sheets);
    project.atlas.algorithm = pack ? AtlasAlgorithm::MaxRects : AtlasAlgorithm::Canvas;
    for (const ImportedSprite& sprite : imported.sprites) {
        const AtlasFrame& frame = sprite.frame;
        ProjectSprite s;
        s.path = sprite.path;
        s.name = frame.name;
        s.x = static_cast<float>(frame.x - (frame.trimmed ? frame.offsetX : 0));
        s.y = static_cast<float>(frame.y - (frame.trimmed ? frame.offsetY : 0));
        s.width = static_cast<float>(untrimmedWidth(frame));
        s.height = static_cast<float>(untrimmedHeight(frame));
        s.pivot = frame.pivot;
        s.borders = frame.borders;
        project.sprites.push_back(std::move(s));
    }
    for (const AtlasAnimation& animation : imported.animations) {
        NamedAnimation named{animation.name, {}, animation.framesPerSecond, animation.loops};
        for (const std::size_t frame : animation.frames) {
            named.frames.push_back(imported.sprites.at(frame).frame.name);
        }
        project.animations.push_back(std::move(named));
    }
    return project;
}

// Several sheets' sprites would lie over each other on one canvas.
std::string severalSheets(const ImportCommand& command) {
    std::size_t sheets = 0;
    for (const std::string& path : command.atlasPaths) {
        const auto read = readAtlasFile(path);
        if (const auto* data = std::get_if<AtlasData>(&read)) sheets += data->sheets.size();
    }
    if (sheets <= 1) return {};
    return "the atlases have " + std::to_string(sheets) +
           " sheets, whose sprites would lie over each other on one canvas; --pack places them "
           "anew";
}

}  // namespace

int importSprites(const ImportCommand& command, std::ostream& err) {
    if (command.projectPath && !command.pack) {
        if (const std::string refusal = severalSheets(command); !refusal.empty()) {
            error(err) << refusal << "\n";
            return kExitUsage;
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(command.folder, ignored);
    const ImportOutcome imported = importAtlases(command.atlasPaths, command.folder);
    if (imported.failure) {
        error(err) << *imported.failure << "\n";
        return kExitFailure;
    }
    if (!command.projectPath) return kExitSuccess;
    const std::string& path = *command.projectPath;
    const auto text = projectFileText(projectOf(imported, command.pack), projectFolder(path));
    if (!text) {
        error(err) << text.failure().message << "\n";
        return kExitFailure;
    }
    if (const FileWriteResult written = writeFileAtomically(path, *text); !written) {
        error(err) << writeFailureMessage("project", *written.failure) << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vorlim::cli
