#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/format_options.h"
#include "cli/setting_options.h"
#include "image/png/png_writer.h"
#include "import/grid_split.h"

namespace vorlim::cli {

inline constexpr int kDefaultCanvasSide = 1024;

struct ShowHelp {
    std::string command;  // "export" or "pack" for that command's options; empty for all
    friend bool operator==(const ShowHelp&, const ShowHelp&) = default;
};
struct ShowVersion {
    friend bool operator==(ShowVersion, ShowVersion) = default;
};

struct ExportCommand {
    std::string layoutPath;
    std::string output;
    int canvasSide = kDefaultCanvasSide;
    PngOptions png = {};
    int jobs = 0;  // worker threads; 0: every hardware thread
    FormatOptions formats = defaultFormatOptions();
    bool strict = false;  // any warning fails the run before a file is written
    bool quiet = false;   // no summary line for the sheet written
    friend bool operator==(const ExportCommand&, const ExportCommand&) = default;
};

struct PackCommand {
    std::vector<std::string> imagePaths;
    std::string output;
    std::optional<std::string> layoutPath;
    int canvasSide = kDefaultCanvasSide;
    PngOptions png = {};
    int jobs = 0;  // worker threads; 0: every hardware thread
    PackSettings settings{};
    FormatOptions formats = defaultFormatOptions();
    bool strict = false;
    // --memory: what decoded images in flight may take together; none: half the machine's memory.
    std::optional<std::uint64_t> memoryBytes = std::nullopt;
    bool quiet = false;
    friend bool operator==(const PackCommand&, const PackCommand&) = default;
};

// `build`: the outputs of a project file.
struct BuildCommand {
    std::string projectPath;
    std::optional<std::string> output;  // in place of the project's own
    int jobs = 0;                       // worker threads; 0: every hardware thread
    bool force = false;                 // build even when the outputs are up to date
    bool watch = false;                 // build again whenever an input changes, until stopped
    // --memory, as pack's; none: half the machine's memory.
    std::optional<std::uint64_t> memoryBytes = std::nullopt;
    bool allowOutside = false;  // the project's outputs may lie outside its folder
    bool inputsInside = false;  // images outside the project's folder are refused
    bool quiet = false;         // no summary line for the sheets written
    friend bool operator==(const BuildCommand&, const BuildCommand&) = default;
};

// `inspect`: what atlas data files and their sheets hold and cost, and their problems.
struct InspectCommand {
    std::vector<std::string> atlasPaths;
    bool json = false;    // the report as JSON, for CI
    bool strict = false;  // any problem fails the run
    friend bool operator==(const InspectCommand&, const InspectCommand&) = default;
};

// `import`: the sprites of atlases written back as files, and a project that holds them.
struct ImportCommand {
    std::vector<std::string> atlasPaths;
    std::string folder;                      // where the sprites' PNGs go
    std::optional<std::string> projectPath;  // a .vorlim of them
    bool pack = false;                       // the project packs them anew (MaxRects)
    friend bool operator==(const ImportCommand&, const ImportCommand&) = default;
};

// `split`: the cells of a grid sheet written as files.
struct SplitCommand {
    std::string sheetPath;
    std::string folder;
    GridCut grid;
    friend bool operator==(const SplitCommand& a, const SplitCommand& b) {
        return a.sheetPath == b.sheetPath && a.folder == b.folder && a.grid.cell == b.grid.cell &&
               a.grid.grid == b.grid.grid && a.grid.margin == b.grid.margin &&
               a.grid.spacing == b.grid.spacing && a.grid.skipEmpty == b.grid.skipEmpty &&
               a.grid.rowAnimations == b.grid.rowAnimations;
    }
};

using Options = std::variant<ShowHelp, ShowVersion, ExportCommand, PackCommand, BuildCommand,
                             InspectCommand, ImportCommand, SplitCommand>;

struct UsageError {
    std::string message;  // one line, without the program name
};

// Reads the arguments after the program name. Does no work and touches no file.
std::variant<Options, UsageError> parseCommandLine(const std::vector<std::string>& args);

// The commands, as the first argument names them.
std::span<const std::string_view> commandNames();

// Every command's options, or those of the command named (one of commandNames()) only.
std::string usageText(const std::string& command = {});

// The option nearest to `written` (an unknown option, "=value" dropped) among `known`, when it
// is at most two edits away; empty otherwise.
std::string nearestOption(const std::string& written, const std::vector<std::string>& known);

}  // namespace vorlim::cli
