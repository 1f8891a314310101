#include "atlas/atlas_options.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <tuple>
#include <utility>

#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "base/quoted_text.h"
#include "export/atlas_data_files.h"
#include "pack/pack_sheets.h"

namespace vorlim {

namespace {

using Error = std::optional<PackSettingsError>;

Error fail(std::string message) {
    return PackSettingsError{std::move(message)};
}

// The one value of an option, or none when it was not given.
Error single(const std::vector<std::string>& values, const std::string& name,
             std::optional<std::string>& value) {
    if (values.size() > 1) return fail("option '" + name + "' given twice");
    if (!values.empty()) value = values[0];
    return std::nullopt;
}

Error wholeNumber(const std::vector<std::string>& values, const std::string& name, int low,
                  int high, int& into) {
    std::optional<std::string> text;
    if (auto error = single(values, name, text); error || !text) return error;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) {
        return fail("option '" + name + "' takes a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not " + quoted(*text));
    }
    into = value;
    return std::nullopt;
}

Error scaleFactor(const std::vector<std::string>& values, double& into) {
    std::optional<std::string> text;
    if (auto error = single(values, "--scale", text); error || !text) return error;
    double value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value) || value <= 0 || value > 4) {
        return fail("option '--scale' takes a factor above 0 and at most 4, not " + quoted(*text));
    }
    into = value;
    return std::nullopt;
}

std::string formatNames() {
    std::string names;
    for (const AtlasFormat& format : atlasFormats()) {
        if (!names.empty()) names += ", ";
        names += format.name;
    }
    return names;
}

std::string pivotFormatNames() {
    std::vector<std::string_view> names;
    for (const AtlasFormat& format : atlasFormats()) {
        if (format.canPivot) names.push_back(format.name);
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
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

std::optional<std::string> readFormats(const std::vector<std::string>& given, bool templatesGiven,
                                       std::vector<const AtlasFormat*>& into) {
    for (const std::string& name : given) {
        const AtlasFormat* format = findAtlasFormat(name);
        if (!format) return "unknown format " + quoted(name) + " (" + formatNames() + ")";
        for (const AtlasFormat* earlier : into) {
            if (earlier == format) return "format " + quoted(name) + " given twice";
        }
        into.push_back(format);
    }
    // Templates alone write only their own files.
    if (into.empty() && !templatesGiven) into.push_back(&atlasFormats().front());
    return std::nullopt;
}

std::optional<std::string> sharedFile(const FormatOptions& options, const std::string& pngPath) {
    // Each template as the format it will be, so far as its files' names go.
    std::vector<AtlasFormat> templates;
    for (const TemplateChoice& choice : options.templates) {
        AtlasFormat& format = templates.emplace_back();
        format.name = choice.path;
        format.extension = choice.extension;
    }
    std::vector<const AtlasFormat*> formats = options.formats;
    for (const AtlasFormat& format : templates) formats.push_back(&format);
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats, std::span(&pngPath, 1));
    const auto shared = firstSharedPath(files);
    if (!shared) return std::nullopt;
    return "formats " + quoted(files[shared->first].format->name) + " and " +
           quoted(files[shared->second].format->name) + " would both write " +
           quoted(files[shared->first].path);
}

std::optional<std::string> unsupportedPivot(const std::vector<const AtlasFormat*>& formats) {
    for (const AtlasFormat* format : formats) {
        if (!format->canPivot) {
            return "the " + std::string(format->name) + " format has no pivot; --pivot needs " +
                   pivotFormatNames();
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<PackSettingsError> packSettingsFrom(const GivenPackOptions& given, bool canvasGiven,
                                                  bool layoutGiven, PackSettings& settings) {
    std::optional<std::string> algorithm;
    if (auto error = single(given.algorithm, "--algorithm", algorithm)) return error;
    if (algorithm == "maxrects") {
        settings.algorithm = PackAlgorithm::MaxRects;
    } else if (algorithm && algorithm != "rows") {
        return fail("option '--algorithm' takes rows or maxrects, not " + quoted(*algorithm));
    }
    for (const auto& [values, name, field] :
         {std::tuple{&given.padding, "--padding", &settings.padding},
          std::tuple{&given.border, "--border", &settings.border},
          std::tuple{&given.extrude, "--extrude", &settings.extrude}}) {
        if (auto error = wholeNumber(*values, name, 0, kLargestSheetSide, *field)) return error;
    }
    if (auto error = scaleFactor(given.scale, settings.scale)) return error;

    std::optional<std::string> size;
    if (auto error = single(given.size, "--size", size)) return error;
    if (size && size != "auto") {
        return fail("option '--size' takes auto, not " + quoted(*size));
    }
    settings.autoSize = size.has_value();
    if (settings.autoSize && canvasGiven)
        return fail("--size auto and --canvas exclude each other");
    if (auto error =
            wholeNumber(given.maxSize, "--max-size", 1, kLargestSheetSide, settings.maxSide)) {
        return error;
    }
    for (const auto& [wanted, name] :
         {std::pair{!given.maxSize.empty(), "--max-size"}, std::pair{given.pot, "--pot"},
          std::pair{given.square, "--square"}}) {
        if (wanted && !settings.autoSize) return fail(std::string(name) + " needs --size auto");
    }
    settings.powerOfTwo = given.pot;
    settings.square = given.square;

    settings.trim = given.trim;
    settings.alias = given.alias;
    settings.rotate = given.rotate;
    settings.premultiply = given.premultiply;
    settings.multipack = given.multipack;
    if (settings.rotate && settings.algorithm != PackAlgorithm::MaxRects) {
        return fail("--rotate needs --algorithm maxrects");
    }
    if (layoutGiven) {
        // A layout holds positions and sizes only.
        for (const auto& [wanted, name] :
             {std::pair{settings.trim, "--trim"}, std::pair{settings.rotate, "--rotate"},
              std::pair{settings.extrude > 0, "--extrude"},
              std::pair{settings.multipack, "--multipack"}}) {
            if (wanted) {
                return fail(std::string("--layout cannot be combined with ") + name +
                            ": a layout holds only positions and sizes on one canvas");
            }
        }
    }
    return std::nullopt;
}

std::variant<FormatOptions, std::string> readFormatOptions(const FormatArguments& given,
                                                           const std::string& pngPath) {
    FormatOptions options;
    if (auto error = readFormats(given.format, !given.templates.empty(), options.formats)) {
        return *error;
    }
    if (auto error = readTemplateChoices(given.templates, given.templateExts, options.templates)) {
        return *error;
    }
    if (auto error = sharedFile(options, pngPath)) return *error;

    if (given.names.size() > 1) return std::string("option '--names' given twice");
    if (!given.names.empty()) {
        if (given.names[0] == "path") {
            options.names = SpriteNames::Path;
        } else if (given.names[0] != "file") {
            return "names must be file or path, not " + quoted(given.names[0]);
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
                   quoted(given.pivot[0]);
        }
        if (auto error = unsupportedPivot(options.formats)) return *error;
    }

    if (given.animations.size() > 1) return std::string("option '--animations' given twice");
    if (!given.animations.empty()) {
        if (given.animations[0] == "auto") {
            options.animationsFromNames = true;
        } else if (given.animations[0] != "none") {
            return "animations must be none or auto, not " + quoted(given.animations[0]);
        }
    }
    if (auto error = readGodotRoot(given.godotRoot, options)) return *error;
    return options;
}

std::optional<std::string> pngOptionsFrom(const std::vector<std::string>& levels,
                                          const std::vector<std::string>& filters,
                                          PngOptions& png) {
    if (levels.size() > 1) return std::string("option '--png-level' given twice");
    if (filters.size() > 1) return std::string("option '--png-filter' given twice");
    if (!levels.empty()) {
        const std::string& text = levels[0];
        int level = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
        if (text.empty() || text.size() > 2 || error != std::errc() ||
            end != text.data() + text.size() || level < 0 || level > kMostDeflateLevel) {
            return "PNG level must be 0 to 12, not " + quoted(text);
        }
        png.level = level;
    }
    if (!filters.empty()) {
        const std::string& name = filters[0];
        if (name == "none") {
            png.filter = PngFilter::None;
        } else if (name == "adaptive") {
            png.filter = PngFilter::Adaptive;
        } else if (name == "smallest") {
            png.filter = PngFilter::Smallest;
        } else {
            return "PNG filter must be none, adaptive or smallest, not " + quoted(name);
        }
    }
    return std::nullopt;
}

}  // namespace vorlim
