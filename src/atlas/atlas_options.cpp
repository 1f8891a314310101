#include "atlas/atlas_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "atlas/atlas_templates.h"
#include "atlas/godot_root.h"
#include "base/help_text.h"
#include "base/quoted_text.h"
#include "export/atlas_data_files.h"

namespace vorlim {

namespace {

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
    return orList(names);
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

std::optional<std::string> unsupportedPivot(const std::vector<const AtlasFormat*>& formats,
                                            SettingWording wording) {
    for (const AtlasFormat* format : formats) {
        if (!format->canPivot) {
            return "the " + std::string(format->name) + " format has no pivot; " +
                   atlasOptionName("pivot", wording) + " needs " + pivotFormatNames();
        }
    }
    return std::nullopt;
}

struct OptionCaption {
    std::string_view key;
    std::string_view caption;
};

constexpr OptionCaption kOptionCaptions[] = {
    {"names", "Names by:"},        {"root", "Root:"},     {"pivot", "Pivot:"},
    {"godot-root", "Godot root:"}, {"output", "Output:"}, {"variants", "Variants:"},
};

}  // namespace

std::string_view atlasOptionCaption(std::string_view key) {
    for (const OptionCaption& option : kOptionCaptions) {
        if (option.key == key) return option.caption;
    }
    return {};
}

std::string atlasOptionName(std::string_view key, SettingWording wording) {
    if (wording == SettingWording::CommandLine) return "--" + std::string(key);
    std::string_view caption = atlasOptionCaption(key);
    if (caption.empty()) return quoted(key);  // a key the tab does not show
    if (caption.ends_with(':')) caption.remove_suffix(1);
    return quoted(caption);
}

AtlasResult<FormatOptions> readFormatOptions(const FormatArguments& given,
                                             const std::string& pngPath, SettingWording wording) {
    const auto refused = [](std::string message) {
        return failureOf(AtlasFailureKind::Refused, std::move(message));
    };
    FormatOptions options;
    if (auto error = readFormats(given.format, !given.templates.empty(), options.formats)) {
        return refused(std::move(*error));
    }
    if (auto error = readTemplateChoices(given.templates, given.templateExts, options.templates)) {
        return refused(std::move(*error));
    }
    if (auto error = sharedFile(options, pngPath)) return refused(std::move(*error));

    if (given.names.size() > 1) return refused("option '--names' given twice");
    if (!given.names.empty()) {
        if (given.names[0] == "path") {
            options.names = SpriteNames::Path;
        } else if (given.names[0] != "file") {
            return refused("names must be file or path, not " + quoted(given.names[0]));
        }
    }
    if (given.root.size() > 1) return refused("option '--root' given twice");
    if (!given.root.empty()) {
        const bool window = wording == SettingWording::Window;
        if (options.names != SpriteNames::Path) {
            return refused(window ? atlasOptionName("root", wording) + " needs " +
                                        quoted(std::string(atlasOptionCaption("names")) + " path")
                                  : "option '--root' needs '--names path'");
        }
        if (given.root[0].empty()) {
            return refused(window ? atlasOptionName("root", wording) + " needs a folder"
                                  : "option '--root' needs a folder");
        }
        options.root = given.root[0];
    }

    if (given.pivot.size() > 1) return refused("option '--pivot' given twice");
    if (!given.pivot.empty()) {
        options.pivot = parsePivot(given.pivot[0]);
        if (!options.pivot) {
            return refused("pivot must be two numbers X,Y (0.5,1 is the bottom centre), not " +
                           quoted(given.pivot[0]));
        }
        if (!(std::abs(options.pivot->x) <= kFarthestPivot) ||
            !(std::abs(options.pivot->y) <= kFarthestPivot)) {
            return refused("pivot must lie within 1000 sizes of the sprite, not " +
                           quoted(given.pivot[0]));
        }
        if (auto error = unsupportedPivot(options.formats, wording)) {
            return refused(std::move(*error));
        }
    }

    if (given.animations.size() > 1) return refused("option '--animations' given twice");
    if (!given.animations.empty()) {
        if (given.animations[0] == "auto") {
            options.animationsFromNames = true;
        } else if (given.animations[0] != "none") {
            return refused("animations must be none or auto, not " + quoted(given.animations[0]));
        }
    }
    if (auto root = readGodotRoot(given.godotRoot, options, wording); !root) {
        return std::move(root.failure());
    }
    return options;
}

}  // namespace vorlim
