#include "cli/format_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/repeatable_option.h"
#include "document/quoted_text.h"
#include "export/atlas_data_files.h"

namespace vorlim::cli {

namespace {

std::string formatNames() {
    std::string names;
    for (const AtlasFormat& format : atlasFormats()) {
        if (!names.empty()) names += ", ";
        names += format.name;
    }
    return names;
}

std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<AtlasPivot> parsePivot(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parseNumber(text.substr(0, comma));
    const auto y = parseNumber(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return AtlasPivot{*x, *y};
}

std::optional<std::string> readFormats(const std::vector<std::string>& given,
                                       std::vector<const AtlasFormat*>& into) {
    for (const std::string& name : given) {
        const AtlasFormat* format = findAtlasFormat(name);
        if (!format) return "unknown format " + vorlim::quoted(name) + " (" + formatNames() + ")";
        for (const AtlasFormat* earlier : into) {
            if (earlier == format) return "format " + vorlim::quoted(name) + " given twice";
        }
        into.push_back(format);
    }
    if (into.empty()) into.push_back(&atlasFormats().front());
    return std::nullopt;
}

std::optional<std::string> sharedFile(const std::vector<const AtlasFormat*>& formats,
                                      const std::string& pngPath) {
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats, std::span(&pngPath, 1));
    const auto shared = firstSharedPath(files);
    if (!shared) return std::nullopt;
    return "formats " + vorlim::quoted(files[shared->first].format->name) + " and " +
           vorlim::quoted(files[shared->second].format->name) + " would both write " +
           vorlim::quoted(files[shared->first].path);
}

std::optional<std::string> unsupportedPivot(const std::vector<const AtlasFormat*>& formats) {
    for (const AtlasFormat* format : formats) {
        if (!format->canPivot) {
            return "the " + std::string(format->name) +
                   " format has no pivot; --pivot needs json-hash, json-array, phaser3 or unity";
        }
    }
    return std::nullopt;
}

// The sheets' folder as a res:// path of the Godot project at --godot-root, which the godot
// format needs and no other format takes.
std::optional<std::string> readGodotRoot(const std::vector<std::string>& given,
                                         FormatOptions& options, const std::string& pngPath) {
    const bool godot = std::any_of(options.formats.begin(), options.formats.end(),
                                   [](const AtlasFormat* f) { return f->name == "godot"; });
    if (given.size() > 1) return std::string("option '--godot-root' given twice");
    if (given.empty()) {
        if (!godot) return std::nullopt;
        return std::string("the godot format needs --godot-root, the Godot project's folder");
    }
    if (!godot) return std::string("option '--godot-root' needs '--format godot'");
    if (given[0].empty()) return std::string("option '--godot-root' needs a folder");
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path root = fs::weakly_canonical(fs::absolute(given[0]), failed);
    const fs::path folder =
        failed ? fs::path() : fs::weakly_canonical(fs::absolute(pngPath), failed).parent_path();
    if (!failed && !fs::is_directory(root, failed)) {
        return "the Godot project " + vorlim::quoted(given[0]) + " is not a folder";
    }
    const fs::path inside = folder.lexically_relative(root);
    if (failed || inside.empty() || *inside.begin() == "..") {
        return "the sheets would lie outside the Godot project " + vorlim::quoted(given[0]) +
               ", where its res:// paths cannot reach them";
    }
    options.godotFolder = "res://";
    if (inside != ".") options.godotFolder += inside.generic_string() + "/";
    return std::nullopt;
}

}  // namespace

void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into) {
    addRepeatable(app, "--format", into.format);
    addRepeatable(app, "--pivot", into.pivot);
    addRepeatable(app, "--godot-root", into.godotRoot);
    if (packCommand) {
        addRepeatable(app, "--names", into.names);
        addRepeatable(app, "--root", into.root);
    }
}

std::variant<FormatOptions, std::string> readFormatOptions(const FormatArguments& given,
                                                           const std::string& pngPath) {
    FormatOptions options;
    if (auto error = readFormats(given.format, options.formats)) return *error;
    if (auto error = sharedFile(options.formats, pngPath)) return *error;

    if (given.names.size() > 1) return std::string("option '--names' given twice");
    if (!given.names.empty()) {
        if (given.names[0] == "path") {
            options.names = SpriteNames::Path;
        } else if (given.names[0] != "file") {
            return "names must be file or path, not " + vorlim::quoted(given.names[0]);
        }
    }
    if (given.root.size() > 1) return std::string("option '--root' given twice");
    if (!given.root.empty()) {
        if (options.names != SpriteNames::Path) {
            return std::string("option '--root' needs '--names path'");
        }
        if (given.root[0].empty()) return std::string("option '--root' needs a folder");
        options.root = given.root[0];
    }

    if (given.pivot.size() > 1) return std::string("option '--pivot' given twice");
    if (!given.pivot.empty()) {
        options.pivot = parsePivot(given.pivot[0]);
        if (!options.pivot) {
            return "pivot must be two numbers X,Y (0.5,1 is the bottom centre), not " +
                   vorlim::quoted(given.pivot[0]);
        }
        if (auto error = unsupportedPivot(options.formats)) return *error;
    }
    if (auto error = readGodotRoot(given.godotRoot, options, pngPath)) return *error;
    return options;
}

}  // namespace vorlim::cli
