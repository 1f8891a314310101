#include "cli/command_line.h"

// std::quoted is in scope through CLI11 (argument-dependent lookup), hence vorlim::quoted below.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/help_text.h"
#include "base/quoted_text.h"
#include "cli/repeatable_option.h"
#include "document/document.h"
#include "export/atlas_export.h"
#include "export/atlas_format.h"
#include "image/textures/texture_format.h"

namespace vorlim::cli {

namespace {

std::optional<int> parseCanvasSide(std::string_view text) {
    for (int side : kCanvasSides) {
        if (text == std::to_string(side)) return side;
    }
    return std::nullopt;
}

bool namesFolder(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Options whose repetition and wording we check ourselves are collected as every value given.
struct Collected {
    std::vector<std::string> operands;
    std::vector<std::string> layout;
    std::vector<std::string> canvas;
    std::vector<std::string> jobs;
    std::vector<std::string> memory;
    FormatArguments formats;
    SettingArguments settings;
    std::vector<std::string> texture;
    bool help = false;
    bool quiet = false;
};

void declareOptions(CLI::App& app, bool packCommand, Collected& into) {
    // Our own help flag: CLI11's would print its generated text and stop.
    app.set_help_flag();
    // Unknown options are reported by us, naming the first one as it was written.
    app.allow_extras();
    app.add_flag("-h,--help", into.help);
    declareSettingOptions(app, SettingSection::Common, into.settings);
    app.add_flag("-q,--quiet", into.quiet);
    declareSettingOptions(app, SettingSection::Output, into.settings);
    addRepeatable(app, "--canvas", into.canvas);
    declareSettingOptions(app, SettingSection::Png, into.settings);
    addRepeatable(app, "-j,--jobs", into.jobs);
    if (packCommand) {
        addRepeatable(app, "--layout", into.layout);
        addRepeatable(app, "--memory", into.memory);
        declareSettingOptions(app, SettingSection::Packing, into.settings);
        addRepeatable(app, "--texture", into.texture);
    }
    declareFormatOptions(app, packCommand, into.formats);
    app.add_option("operands", into.operands);
}

// The option that is missing its value: the last argument, as the user spelled it.
UsageError missingValue(const std::vector<std::string>& args) {
    std::string name = args.back();
    if (const std::size_t eq = name.find('='); eq != std::string::npos) name.resize(eq);
    return UsageError{"option " + vorlim::quoted(name) + " needs a value"};
}

// CLI11's own words for what it refuses, on one line.
UsageError oneLine(const CLI::Error& error) {
    std::string text = vorlim::quoted(error.what());
    return UsageError{text.substr(1, text.size() - 2)};
}

// The first argument left over that is not "--", with the nearest known option when one is
// close.
std::optional<UsageError> unknownOption(const CLI::App& app) {
    for (const std::string& extra : app.remaining()) {
        if (extra == "--") continue;
        std::vector<std::string> known;
        for (const CLI::Option* option : app.get_options()) {
            for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
        }
        std::string message = "unknown option " + vorlim::quoted(extra);
        if (const std::string near = nearestOption(extra, known); !near.empty()) {
            message += " (did you mean " + vorlim::quoted(near) + "?)";
        }
        return UsageError{std::move(message)};
    }
    return std::nullopt;
}

// Parses the arguments after the command's name into what `app` declares.
std::optional<UsageError> parseApp(CLI::App& app, const std::vector<std::string>& args) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch&) {
        return missingValue(args);
    } catch (const CLI::Error& error) {
        return oneLine(error);
    }
    return unknownOption(app);
}

std::optional<UsageError> parseInto(const std::vector<std::string>& args, bool packCommand,
                                    Collected& into) {
    CLI::App app;
    declareOptions(app, packCommand, into);
    return parseApp(app, args);
}

// Insertions, deletions and substitutions between the two.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::optional<UsageError> singleFileName(const std::vector<std::string>& values,
                                         std::string_view name) {
    if (values.size() > 1) return UsageError{"option '" + std::string(name) + "' given twice"};
    if (!values.empty() && (values[0].empty() || namesFolder(values[0]))) {
        return UsageError{"option '" + std::string(name) + "' needs a file name, not " +
                          vorlim::quoted(values[0])};
    }
    return std::nullopt;
}

std::variant<int, UsageError> canvasSide(const std::vector<std::string>& values) {
    if (values.empty()) return kDefaultCanvasSide;
    if (values.size() > 1) return UsageError{"option '--canvas' given twice"};
    if (const auto side = parseCanvasSide(values[0])) return *side;
    return UsageError{"canvas size must be 512, 1024, 2048 or 4096, not " +
                      vorlim::quoted(values[0])};
}

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::variant<int, UsageError> jobCount(const std::vector<std::string>& values) {
    if (values.empty()) return 0;
    if (values.size() > 1) return UsageError{"option '--jobs' given twice"};
    const std::optional<int> jobs = wholeNumber(values[0]);
    if (!jobs || *jobs < 1) {
        return UsageError{"the number of jobs must be 1 or more, not " + vorlim::quoted(values[0])};
    }
    return *jobs;
}

// "512M", "4G", "1048576": bytes, or with K, M, G or T (of 1024) after the number.
std::variant<std::optional<std::uint64_t>, UsageError> memorySize(
    const std::vector<std::string>& values) {
    if (values.empty()) return std::optional<std::uint64_t>{};
    if (values.size() > 1) return UsageError{"option '--memory' given twice"};
    const std::string& text = values[0];
    std::uint64_t number = 0;
    const char* end = text.data() + text.size();
    const auto [rest, ec] = std::from_chars(text.data(), end, number);
    int shift = -1;
    if (ec == std::errc{} && rest == end) {
        shift = 0;
    } else if (ec == std::errc{} && rest + 1 == end) {
        const std::string_view units = "KMGT";
        const std::size_t unit = units.find(static_cast<char>(*rest & ~0x20));
        if (unit != std::string_view::npos) shift = 10 * static_cast<int>(unit + 1);
    }
    if (shift < 0 || number == 0 || number > (UINT64_MAX >> shift)) {
        return UsageError{"option '--memory' takes a size such as 512M or 4G, not " +
                          vorlim::quoted(text)};
    }
    return std::optional<std::uint64_t>{number << shift};
}

std::variant<Options, UsageError> parseBuild(const std::vector<std::string>& args) {
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    BuildCommand command;
    std::vector<std::string> output, jobs, memory, operands;
    app.add_flag("-h,--help", help);
    app.add_flag("--force", command.force);
    app.add_flag("--watch", command.watch);
    app.add_flag("-q,--quiet", command.quiet);
    app.add_flag("--allow-outside", command.allowOutside);
    app.add_flag("--inputs-inside", command.inputsInside);
    addRepeatable(app, "-o,--output", output);
    addRepeatable(app, "-j,--jobs", jobs);
    addRepeatable(app, "--memory", memory);
    app.add_option("operands", operands);
    if (auto refused = parseApp(app, args)) return *refused;
    if (help) return Options{ShowHelp{"build"}};
    if (auto error = singleFileName(output, "--output")) return *error;
    if (!output.empty()) command.output = output[0];
    const auto jobCountGiven = jobCount(jobs);
    if (const auto* error = std::get_if<UsageError>(&jobCountGiven)) return *error;
    command.jobs = std::get<int>(jobCountGiven);
    const auto memoryGiven = memorySize(memory);
    if (const auto* error = std::get_if<UsageError>(&memoryGiven)) return *error;
    command.memoryBytes = std::get<std::optional<std::uint64_t>>(memoryGiven);
    if (operands.empty()) return UsageError{"the project file is missing"};
    if (operands.size() > 1) {
        return UsageError{"build takes one project file, not also " + vorlim::quoted(operands[1])};
    }
    command.projectPath = operands[0];
    return Options{command};
}

std::variant<Options, UsageError> parseInspect(const std::vector<std::string>& args) {
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    InspectCommand command;
    app.add_flag("-h,--help", help);
    app.add_flag("--json", command.json);
    app.add_flag("--strict", command.strict);
    app.add_option("operands", command.atlasPaths);
    if (auto refused = parseApp(app, args)) return *refused;
    if (help) return Options{ShowHelp{"inspect"}};
    if (command.atlasPaths.empty()) return UsageError{"no atlas data files given"};
    return Options{command};
}

std::variant<Options, UsageError> parseImport(const std::vector<std::string>& args) {
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    ImportCommand command;
    std::vector<std::string> output, project;
    app.add_flag("-h,--help", help);
    app.add_flag("--pack", command.pack);
    addRepeatable(app, "-o,--output", output);
    addRepeatable(app, "--project", project);
    app.add_option("operands", command.atlasPaths);
    if (auto refused = parseApp(app, args)) return *refused;
    if (help) return Options{ShowHelp{"import"}};
    if (output.size() > 1) return UsageError{"option '--output' given twice"};
    if (output.empty() || output[0].empty()) {
        return UsageError{"the folder for the sprites is missing (-o FOLDER)"};
    }
    command.folder = output[0];
    if (auto error = singleFileName(project, "--project")) return *error;
    if (!project.empty()) command.projectPath = project[0];
    if (command.pack && !command.projectPath) return UsageError{"--pack needs --project"};
    if (command.atlasPaths.empty()) return UsageError{"no atlas data files given"};
    return Options{command};
}

// "WxH" of two whole numbers from 1.
std::optional<std::pair<int, int>> sizeText(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<int> a = wholeNumber(text.substr(0, x));
    const std::optional<int> b = wholeNumber(text.substr(x + 1));
    if (!a || !b || *a < 1 || *b < 1 || *a > (1 << 20) || *b > (1 << 20)) return std::nullopt;
    return std::pair{*a, *b};
}

std::variant<Options, UsageError> parseSplit(const std::vector<std::string>& args) {
    CLI::App app;
    app.set_help_flag();
    app.allow_extras();
    bool help = false;
    SplitCommand command;
    std::vector<std::string> output, cell, grid, margin, spacing, animations, operands;
    app.add_flag("-h,--help", help);
    app.add_flag("--skip-empty", command.grid.skipEmpty);
    addRepeatable(app, "-o,--output", output);
    addRepeatable(app, "--cell", cell);
    addRepeatable(app, "--grid", grid);
    addRepeatable(app, "--margin", margin);
    addRepeatable(app, "--spacing", spacing);
    addRepeatable(app, "--animations", animations);
    app.add_option("operands", operands);
    if (auto refused = parseApp(app, args)) return *refused;
    if (help) return Options{ShowHelp{"split"}};
    for (const auto& [values, name] :
         {std::pair{&output, "--output"}, std::pair{&cell, "--cell"}, std::pair{&grid, "--grid"},
          std::pair{&margin, "--margin"}, std::pair{&spacing, "--spacing"},
          std::pair{&animations, "--animations"}}) {
        if (values->size() > 1) return UsageError{"option '" + std::string(name) + "' given twice"};
    }
    if (cell.empty() == grid.empty())
        return UsageError{"give one of --cell WxH and --grid COLSxROWS"};
    if (!cell.empty()) {
        command.grid.cell = sizeText(cell[0]);
        if (!command.grid.cell) {
            return UsageError{"option '--cell' takes WxH, as 32x32, not " +
                              vorlim::quoted(cell[0])};
        }
    } else {
        command.grid.grid = sizeText(grid[0]);
        if (!command.grid.grid) {
            return UsageError{"option '--grid' takes COLSxROWS, as 8x4, not " +
                              vorlim::quoted(grid[0])};
        }
    }
    for (const auto& [values, name, into] :
         {std::tuple{&margin, "--margin", &command.grid.margin},
          std::tuple{&spacing, "--spacing", &command.grid.spacing}}) {
        if (values->empty()) continue;
        const std::optional<int> value = wholeNumber((*values)[0]);
        if (!value || *value < 0 || *value > (1 << 20)) {
            return UsageError{"option '" + std::string(name) +
                              "' takes a whole number of pixels from 0, not " +
                              vorlim::quoted((*values)[0])};
        }
        *into = *value;
    }
    if (!animations.empty()) {
        if (animations[0] != "rows" && animations[0] != "none") {
            return UsageError{"animations must be none or rows, not " +
                              vorlim::quoted(animations[0])};
        }
        command.grid.rowAnimations = animations[0] == "rows";
    }
    if (output.empty() || output[0].empty()) {
        return UsageError{"the folder for the cells is missing (-o FOLDER)"};
    }
    command.folder = output[0];
    if (operands.empty()) return UsageError{"the sheet is missing"};
    if (operands.size() > 1) {
        return UsageError{"split takes one sheet, not also " + vorlim::quoted(operands[1])};
    }
    command.sheetPath = operands[0];
    return Options{command};
}

}  // namespace

std::span<const std::string_view> commandNames() {
    static constexpr std::string_view names[] = {"export",  "pack",   "build",
                                                 "inspect", "import", "split"};
    return names;
}

std::variant<Options, UsageError> parseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "-h" || command == "--help") return Options{ShowHelp{}};
    if (command == "help") {
        const auto names = commandNames();
        const bool named =
            args.size() > 1 && std::find(names.begin(), names.end(), args[1]) != names.end();
        return Options{ShowHelp{named ? args[1] : std::string()}};
    }
    if (command == "--version") return Options{ShowVersion{}};
    if (command == "build") return parseBuild(args);
    if (command == "inspect") return parseInspect(args);
    if (command == "import") return parseImport(args);
    if (command == "split") return parseSplit(args);
    const bool isExport = command == "export";
    const bool isPack = command == "pack";
    if (!isExport && !isPack) return UsageError{"unknown command " + vorlim::quoted(command)};

    Collected found;
    if (auto error = parseInto(args, isPack, found)) return *error;
    if (found.help) return Options{ShowHelp{command}};
    const std::vector<std::string>& outputs = found.settings.of("output");
    if (auto error = singleFileName(outputs, "--output")) return *error;
    if (auto error = singleFileName(found.layout, "--layout")) return *error;
    const auto side = canvasSide(found.canvas);
    if (const auto* error = std::get_if<UsageError>(&side)) return *error;
    GivenSettings given;
    for (const SettingSection section : {SettingSection::Common, SettingSection::Png}) {
        if (auto error = readSettingOptions(found.settings, section, given)) {
            return UsageError{std::move(*error)};
        }
    }
    const auto jobs = jobCount(found.jobs);
    if (const auto* error = std::get_if<UsageError>(&jobs)) return *error;
    if (outputs.empty()) return UsageError{"the output file is missing (-o OUTPUT)"};
    const std::string& output = outputs[0];
    auto formats = readFormatOptions(found.formats, exportPathsFor(output).png);
    if (!formats) return UsageError{std::move(formats.failure().message)};

    if (isExport) {
        if (found.operands.empty()) return UsageError{"the layout file is missing"};
        if (found.operands.size() > 1) {
            return UsageError{"export takes one layout file, not also " +
                              vorlim::quoted(found.operands[1])};
        }
        if (auto needs = checkSettingNeeds(given, SettingWording::CommandLine); !needs) {
            return UsageError{std::move(needs.failure().message)};
        }
        const AtlasOptions& chosen = given.options;
        return Options{ExportCommand{found.operands[0], output, std::get<int>(side), chosen.png,
                                     std::get<int>(jobs), std::move(*formats), chosen.strict,
                                     found.quiet}};
    }
    if (found.operands.empty()) return UsageError{"no image files given"};
    std::optional<std::string> layout;
    if (!found.layout.empty()) layout = found.layout[0];
    if (auto error = readSettingOptions(found.settings, SettingSection::Packing, given)) {
        return UsageError{std::move(*error)};
    }
    if (auto needs = checkSettingNeeds(given, SettingWording::CommandLine); !needs) {
        return UsageError{std::move(needs.failure().message)};
    }
    PackSettings& settings = given.options.pack;
    if (auto error = canvasAndLayoutRefusal(settings, !found.canvas.empty(), layout.has_value())) {
        return UsageError{std::move(*error)};
    }
    if (auto error = readTextureFormats(found.texture, settings.textures)) {
        return UsageError{std::move(*error)};
    }
    const auto textureNeeds =
        checkTextureNeeds(given, !settings.textures.formats.empty(), SettingWording::CommandLine);
    if (!textureNeeds) return UsageError{textureNeeds.failure().message};
    if (auto error = textureRefusal(settings.textures)) {
        return UsageError{std::move(*error)};
    }
    FormatOptions& chosen = *formats;
    if (settings.rotate) {
        const auto turned = sheetRotation(chosen);
        if (!turned) return UsageError{turned.failure().message};
        settings.rotation = *turned;
    }
    const auto memory = memorySize(found.memory);
    if (const auto* error = std::get_if<UsageError>(&memory)) return *error;
    return Options{PackCommand{found.operands, output, layout, std::get<int>(side),
                               given.options.png, std::get<int>(jobs), settings, std::move(chosen),
                               given.options.strict, std::get<std::optional<std::uint64_t>>(memory),
                               found.quiet}};
}

std::string nearestOption(const std::string& written, const std::vector<std::string>& known) {
    const std::string name = written.substr(0, written.find('='));
    std::string nearest;
    std::size_t best = 3;
    for (const std::string& option : known) {
        const std::size_t distance = editDistance(name, option);
        if (distance < best) {
            best = distance;
            nearest = option;
        }
    }
    return nearest;
}

namespace {

constexpr const char* kExportUsage = "  vorlim-pack export LAYOUT -o OUTPUT [--canvas SIZE]\n";
constexpr const char* kBuildUsage =
    "  vorlim-pack build PROJECT [-o OUTPUT] [-j N] [--force] [--watch]\n";
constexpr const char* kInspectUsage = "  vorlim-pack inspect ATLAS... [--json] [--strict]\n";
constexpr const char* kSplitUsage =
    "  vorlim-pack split SHEET --cell WxH | --grid COLSxROWS [--margin M] [--spacing S]\n"
    "                    [--skip-empty] [--animations rows] -o FOLDER\n";
constexpr const char* kImportUsage =
    "  vorlim-pack import ATLAS... -o FOLDER [--project P.vorlim [--pack]]\n";
constexpr const char* kPackUsage =
    "  vorlim-pack pack [--canvas SIZE] [--layout OUT.layout] -o OUTPUT IMAGE...\n"
    "  vorlim-pack pack [--size auto] [packing options] -o OUTPUT IMAGE...\n";
constexpr const char* kExitStatus = "Exit status: 0 success, 1 the work failed, 2 bad arguments.\n";

// One line of a command's option list: an option outside the settings table, or (without
// `option`) the table's settings of `settings` at that place.
struct HelpRow {
    std::string_view option = {};  // as written, with its value: "-o, --output OUTPUT"
    std::string help = {};         // its lines, split by '\n'
    bool packOnly = false;         // left out of export's list
    SettingSection settings = SettingSection::Common;
};

// The names of the texture formats' table.
std::string textureOptionHelp() {
    std::vector<std::string_view> names;
    for (const TextureFormatInfo& info : textureFormats()) names.push_back(info.name);
    return "pack only: also each sheet as a GPU page OUTPUT.FORMAT.ktx2:\n" + orList(names) +
           "\n(repeatable); sprites then lie on the block grid";
}

// The names of the data formats' table, the default first.
std::string formatOptionHelp() {
    std::vector<std::string_view> names;
    for (const AtlasFormat& format : atlasFormats()) names.push_back(format.name);
    std::string list = orList(names);
    list.insert(names.front().size(), " (the XML, the default)");
    return wrappedHelp("the atlas data file: " + list +
                       "; repeat it to write several beside one PNG");
}

// The options of export and pack, in the order of their --help.
const std::vector<HelpRow>& exportAndPackRows() {
    static const std::vector<HelpRow> rows = {
        {.settings = SettingSection::Output},
        {"--canvas SIZE", "square canvas of 512, 1024, 2048 or 4096 pixels (1024)"},
        {"--layout FILE", "pack only: also save the arrangement as a .layout file", true},
        {"-j, --jobs N",
         "work on N threads (every hardware thread); 1 works on\n"
         "one thread; the files are the same for any N"},
        {.settings = SettingSection::Common},
        {"--memory SIZE",
         "pack only: what the decoded images in flight may take\n"
         "together, as 512M or 4G (half the machine's memory)",
         true},
        {"-q, --quiet", "no summary line per sheet written (size, sprites, filled)"},
        {.packOnly = true, .settings = SettingSection::Packing},
        {"--texture FORMAT", textureOptionHelp(), true},
        {"--format FORMAT", formatOptionHelp()},
        {"--template FILE.mst",
         "also a data file per sheet from a Mustache template, as\n"
         "free-tex-packer's (engine.json.mst writes .json); repeat\n"
         "it for several; alone, no XML is written"},
        {"--template-ext EXT",
         "the extension of the templates' files: once for all, or\n"
         "once per --template in their order"},
        {.settings = SettingSection::Formats},
        {"--", "every later argument is a file, even if it starts with -"},
    };
    return rows;
}

const std::vector<HelpRow> kBuildRows = {
    {"-o, --output OUTPUT", "the first sheet's PNG, in place of the project's own"},
    {"-j, --jobs N", "work on N threads (every hardware thread)"},
    {"--force", "build even when the outputs are up to date"},
    {"--watch",
     "build again whenever the project or one of its images\n"
     "changes, until Ctrl+C"},
    {"-q, --quiet", "no summary line per sheet written (size, sprites, filled)"},
    {"--memory SIZE",
     "what the decoded images in flight may take together, as\n"
     "512M or 4G (half the machine's memory)"},
    {"--allow-outside", "write the project's outputs even outside its folder"},
    {"--inputs-inside", "refuse images outside the project's folder"},
};

const std::vector<HelpRow> kInspectRows = {
    {"--json", "the same as JSON, on standard output"},
    {"--strict", "any problem fails the run (exit 1)"},
};

const std::vector<HelpRow> kSplitRows = {
    {"--cell WxH", "cells of that size, as many as fit"},
    {"--grid COLSxROWS", "that many columns and rows of equal cells"},
    {"--margin M", "pixels around the grid left out (0)"},
    {"--spacing S", "pixels between cells left out (0)"},
    {"--skip-empty", "no file for a wholly transparent cell"},
    {"--animations rows",
     "cells named SHEET_RR_CC, so that pack --animations auto\n"
     "makes an animation of each row"},
    {"-o, --output FOLDER", "where the cells go (made when missing)"},
};

const std::vector<HelpRow> kImportRows = {
    {"-o, --output FOLDER", "where the sprites go (made when missing)"},
    {"--project FILE",
     "also a .vorlim project of the sprites, with their pivots,\n"
     "placed as they were on their sheet"},
    {"--pack", "with --project: packed anew (MaxRects) instead"},
};

std::string optionsHelp(const std::vector<HelpRow>& rows, bool pack = true) {
    std::string text;
    for (const HelpRow& row : rows) {
        if (row.packOnly && !pack) continue;
        text +=
            row.option.empty() ? settingsHelp(row.settings, pack) : helpEntry(row.option, row.help);
    }
    return text;
}

std::string pngOptionsHelp() {
    return "\n"
           "PNG options (the defaults give an RGBA PNG with filter None at level 9):\n" +
           settingsHelp(SettingSection::Png);
}

}  // namespace

std::string usageText(const std::string& command) {
    if (command == "inspect") {
        return std::string("Usage:\n") + kInspectUsage +
               "\n"
               "Reads atlas data files (TextureAtlas XML, JSON hash or array, Phaser 3\n"
               "multi-atlas, libGDX or Spine .atlas, Cocos2d-x .plist, Unity .tpsheet, a\n"
               "folder of Godot resources) and prints, per sheet, its size, sprites,\n"
               "the share of its pixels inside frames, the share of transparent pixels inside\n"
               "the frames and its video memory as RGBA, then every problem found: frames\n"
               "outside their sheet, overlapping frames, names given twice, a missing image.\n"
               "\n"
               "Options:\n" +
               optionsHelp(kInspectRows) +
               "\n"
               "Exit status: 0 success, 1 a file could not be read (or a problem, with\n"
               "--strict), 2 bad arguments.\n";
    }
    if (command == "split") {
        return std::string("Usage:\n") + kSplitUsage +
               "\n"
               "Cuts a grid sheet into its cells and writes each as FOLDER/SHEET_NN.png, in\n"
               "reading order from 00.\n"
               "\n"
               "Options:\n" +
               optionsHelp(kSplitRows) + "\n" + kExitStatus;
    }
    if (command == "import") {
        return std::string("Usage:\n") + kImportUsage +
               "\n"
               "Cuts every sprite out of the atlases' sheets (in any format inspect reads),\n"
               "turns it back upright, restores a trimmed one to its source size with\n"
               "transparent margins and writes it as FOLDER/NAME.png (folders for '/'); an\n"
               "alias is a file of its own. Nothing is written when a sprite lies outside its\n"
               "sheet or its name cannot be a file.\n"
               "\n"
               "Options:\n" +
               optionsHelp(kImportRows) + "\n" + kExitStatus;
    }
    if (command == "build") {
        return std::string("Usage:\n") + kBuildUsage +
               "\n"
               "Writes what a .vorlim project file describes, unless it is up to date.\n"
               "\n"
               "Options:\n" +
               optionsHelp(kBuildRows) + "\n" + kExitStatus;
    }
    if (command == "export") {
        return std::string("Usage:\n") + kExportUsage +
               "\n"
               "Renders the sprites of a .layout file at their stored places and sizes and\n"
               "writes the spritesheet PNG with its atlas data.\n"
               "\n"
               "Options:\n" +
               optionsHelp(exportAndPackRows(), false) + pngOptionsHelp() + "\n" + kExitStatus;
    }
    if (command == "pack") {
        return std::string("Usage:\n") + kPackUsage +
               "\n"
               "Adds the images at their natural size, packs them and writes the spritesheet\n"
               "PNG with its atlas data. A folder adds every image below it, in natural order.\n"
               "\n"
               "Options:\n" +
               optionsHelp(exportAndPackRows()) + pngOptionsHelp() + "\n" + kExitStatus;
    }
    return std::string("Usage:\n") + kExportUsage + kPackUsage + kBuildUsage + kInspectUsage +
           kImportUsage + kSplitUsage +
           "  vorlim-pack --help | --version\n"
           "  vorlim-pack COMMAND --help  (that command's options only)\n"
           "\n"
           "Writes a spritesheet PNG and its TextureAtlas XML (Sparrow/Starling), or the\n"
           "atlas data files that --format names.\n"
           "  export   renders the sprites of a .layout file\n"
           "  pack     adds the images at their natural size and packs them into rows\n"
           "  build    writes what a .vorlim project file describes, unless it is up to\n"
           "           date (--force builds anyway); --watch builds again whenever the\n"
           "           project or one of its images changes, until Ctrl+C\n"
           "  inspect  prints what atlas data files and their sheets hold and cost, and\n"
           "           their problems (--json for CI, --strict to fail on any)\n"
           "  import   writes the sprites of atlases back as files, and a project of them\n"
           "  split    writes the cells of a grid sheet as files\n"
           "\n"
           "Options:\n" +
           optionsHelp(exportAndPackRows()) + pngOptionsHelp() +
           "\n"
           "Options of build:\n" +
           optionsHelp(kBuildRows) + "\n" + kExitStatus;
}

}  // namespace vorlim::cli
