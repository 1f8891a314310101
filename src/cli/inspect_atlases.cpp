#include "cli/inspect_atlases.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "import/atlas_inspect.h"

namespace vorlim::cli {

namespace {

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", share * 100);
    return text;
}

// "2.3 KiB", "16.0 MiB".
std::string memoryText(std::uint64_t bytes) {
    char text[32];
    const bool large = bytes >= 1024 * 1024;
    std::snprintf(text, sizeof text, large ? "%.1f MiB" : "%.1f KiB",
                  static_cast<double>(bytes) / (large ? 1024.0 * 1024.0 : 1024.0));
    return text;
}

void printText(const AtlasReport& report, std::ostream& out) {
    out << vorlim::quoted(report.path) << ":\n";
    for (const SheetReport& sheet : report.sheets) {
        out << "  " << vorlim::quoted(sheet.image) << " " << sheet.width << "x" << sheet.height
            << ", " << sheet.sprites << (sheet.sprites == 1 ? " sprite" : " sprites") << ", "
            << percent(sheet.covered) << " covered";
        if (sheet.transparentInFrames) {
            out << ", " << percent(*sheet.transparentInFrames) << " transparent inside frames";
        }
        out << ", " << memoryText(sheet.rgbaBytes) << " as RGBA\n";
        std::string separator = "    in video memory as ";
        for (const SheetMemory& memory : sheet.blockFormats) {
            out << separator << memory.format << " " << memoryText(memory.bytes);
            separator = ", ";
        }
        if (!sheet.blockFormats.empty()) out << "\n";
    }
    for (const std::string& problem : report.problems) out << "  problem: " << problem << "\n";
}

nlohmann::ordered_json jsonOf(const AtlasReport& report) {
    nlohmann::ordered_json sheets = nlohmann::ordered_json::array();
    for (const SheetReport& sheet : report.sheets) {
        nlohmann::ordered_json memory{{"RGBA8888", sheet.rgbaBytes}};
        // "ETC2 RGBA" as "ETC2_RGBA", a key that reads as a name in a CI script.
        for (const SheetMemory& format : sheet.blockFormats) {
            std::string key = format.format;
            std::replace(key.begin(), key.end(), ' ', '_');
            memory[key] = format.bytes;
        }
        sheets.push_back(
            {{"image", sheet.image},
             {"width", sheet.width},
             {"height", sheet.height},
             {"sprites", sheet.sprites},
             {"covered", sheet.covered},
             {"transparentInFrames", sheet.transparentInFrames
                                         ? nlohmann::ordered_json(*sheet.transparentInFrames)
                                         : nlohmann::ordered_json()},
             {"videoMemory", memory}});
    }
    return {{"path", report.path}, {"sheets", sheets}, {"problems", report.problems}};
}

}  // namespace

int inspectAtlases(const InspectCommand& command, std::ostream& out, std::ostream& err) {
    nlohmann::ordered_json atlases = nlohmann::ordered_json::array();
    bool unreadable = false, problems = false;
    for (const std::string& path : command.atlasPaths) {
        auto inspected = inspectAtlas(path);
        if (const auto* reason = std::get_if<std::string>(&inspected)) {
            error(err) << "cannot read the atlas " << vorlim::quoted(path) << ": " << *reason
                       << "\n";
            unreadable = true;
            continue;
        }
        const AtlasReport& report = std::get<AtlasReport>(inspected);
        problems = problems || !report.problems.empty();
        if (command.json) {
            atlases.push_back(jsonOf(report));
        } else {
            printText(report, out);
        }
    }
    if (command.json) {
        out << nlohmann::ordered_json{{"atlases", atlases}}.dump(
                   2, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    }
    return unreadable || (command.strict && problems) ? kExitFailure : kExitSuccess;
}

}  // namespace vorlim::cli
