#include "cli/command_line.h"
#include "cli/quoted_text.h"

#include <array>
#include <string_view>

namespace vorlim::cli {

namespace {

constexpr std::array kCanvasSides{512, 1024, 2048, 4096};

std::optional<int> parseCanvasSide(std::string_view text) {
    for (int side : kCanvasSides) {
        if (text == std::to_string(side)) return side;
    }
    return std::nullopt;
}

// The options shared by both commands, filled in whatever order they come.
struct Collected {
    std::vector<std::string> operands;
    std::optional<std::string> output;
    std::optional<std::string> layout;
    std::optional<int> canvasSide;
    bool help = false;
};

bool namesFolder(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::optional<UsageError> collect(const std::vector<std::string>& args, bool packCommand,
                                  Collected& into) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            into.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            into.help = true;
            continue;
        }

        std::string name = arg;
        std::optional<std::string> value;
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const bool isOutput = name == "-o" || name == "--output";
        const bool isCanvas = name == "--canvas";
        const bool isLayout = packCommand && name == "--layout";
        if (!isOutput && !isCanvas && !isLayout) return UsageError{"unknown option " + quoted(arg)};
        if (!value) {
            if (i + 1 >= args.size()) return UsageError{"option '" + name + "' needs a value"};
            value = args[++i];
        }

        if (isCanvas) {
            if (into.canvasSide) return UsageError{"option '--canvas' given twice"};
            into.canvasSide = parseCanvasSide(*value);
            if (!into.canvasSide) {
                return UsageError{"canvas size must be 512, 1024, 2048 or 4096, not " +
                                  quoted(*value)};
            }
            continue;
        }
        std::optional<std::string>& target = isOutput ? into.output : into.layout;
        if (target) return UsageError{"option '" + name + "' given twice"};
        if (value->empty() || namesFolder(*value)) {
            return UsageError{"option '" + name + "' needs a file name, not " + quoted(*value)};
        }
        target = *value;
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, UsageError> parseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError{"no command given"};
    const std::string& command = args[0];
    if (command == "-h" || command == "--help" || command == "help") return Options{ShowHelp{}};
    if (command == "--version") return Options{ShowVersion{}};
    const bool isExport = command == "export";
    const bool isPack = command == "pack";
    if (!isExport && !isPack) return UsageError{"unknown command " + quoted(command)};

    Collected found;
    if (auto error = collect(args, isPack, found)) return *error;
    if (found.help) return Options{ShowHelp{}};
    if (!found.output) return UsageError{"the output file is missing (-o OUTPUT)"};
    const int side = found.canvasSide.value_or(kDefaultCanvasSide);

    if (isExport) {
        if (found.operands.empty()) return UsageError{"the layout file is missing"};
        if (found.operands.size() > 1) {
            return UsageError{"export takes one layout file, not also " +
                              quoted(found.operands[1])};
        }
        return Options{ExportCommand{found.operands[0], *found.output, side}};
    }
    if (found.operands.empty()) return UsageError{"no image files given"};
    return Options{PackCommand{found.operands, *found.output, found.layout, side}};
}

std::string usageText() {
    return "Usage:\n"
           "  vorlim-pack export LAYOUT -o OUTPUT [--canvas SIZE]\n"
           "  vorlim-pack pack [--canvas SIZE] [--layout OUT.layout] -o OUTPUT IMAGE...\n"
           "  vorlim-pack --help | --version\n"
           "\n"
           "Writes a spritesheet PNG and its TextureAtlas XML (Sparrow/Starling).\n"
           "  export   renders the sprites of a .layout file\n"
           "  pack     adds the images at their natural size and packs them into rows\n"
           "\n"
           "Options:\n"
           "  -o, --output OUTPUT  the PNG; \".png\" is appended unless OUTPUT ends in .png,\n"
           "                       and the XML is written beside it with the extension .xml\n"
           "  --canvas SIZE        square canvas of 512, 1024, 2048 or 4096 pixels (1024)\n"
           "  --layout FILE        pack only: also save the arrangement as a .layout file\n"
           "  --                   every later argument is a file, even if it starts with -\n"
           "\n"
           "Exit status: 0 success, 1 the work failed, 2 bad arguments.\n";
}

}  // namespace vorlim::cli
