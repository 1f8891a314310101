#include "atlas/atlas_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "atlas/atlas_setting_table.h"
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

constexpr OptionCaption kOptionCaptions[] = {{"variants", "Variants:"}};

}  // namespace

std::optional<AtlasPivot> parsePivot(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = parseNumber(text.substr(0, comma));
    const auto y = parseNumber(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return AtlasPivot{*x, *y};
}

std::string_view atlasOptionCaption(std::string_view key) {
    for (const OptionCaption& option : kOptionCaptions) {
        if (option.key == key) return option.caption;
    }
    return {};
}

std::string atlasOptionName(std::string_view key, SettingWording wording) {
    if (const AtlasSetting* setting = findAtlasSetting(key)) return settingName(*setting, wording);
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

    // Each setting's text, read by its row; the checks between them stay in this order.
    AtlasOptions chosen;
    chosen.formats = std::move(options);
    const auto read = [&](std::string_view key) {
        return givenFormatSetting(*findAtlasSetting(key), given, wording);
    };
    const auto take = [&](std::string_view key, const SettingValue& value) {
        findAtlasSetting(key)->member.set(chosen, value);
    };
    auto names = read("names");
    if (!names) return std::move(names.failure());
    if (*names) take("names", **names);
    auto root = read("root");
    if (!root) return std::move(root.failure());
    if (*root) {
        const bool window = wording == SettingWording::Window;
        if (chosen.formats.names != SpriteNames::Path) {
            return refused(
                window ? atlasOptionName("root", wording) + " needs " +
                             quoted(std::string(findAtlasSetting("names")->caption) + " path")
                       : "option '--root' needs '--names path'");
        }
        if (std::get<std::string>(**root).empty()) {
            return refused(window ? atlasOptionName("root", wording) + " needs a folder"
                                  : "option '--root' needs a folder");
        }
        take("root", **root);
    }

    auto pivot = read("pivot");
    if (!pivot) return std::move(pivot.failure());
    if (*pivot) {
        const std::string& text = std::get<std::string>(**pivot);
        const auto point = parsePivot(text);
        if (!point) {
            return refused("pivot must be two numbers X,Y (0.5,1 is the bottom centre), not " +
                           quoted(text));
        }
        if (!(std::abs(point->x) <= kFarthestPivot) || !(std::abs(point->y) <= kFarthestPivot)) {
            return refused("pivot must lie within 1000 sizes of the sprite, not " + quoted(text));
        }
        if (auto error = unsupportedPivot(chosen.formats.formats, wording)) {
            return refused(std::move(*error));
        }
        take("pivot", **pivot);
    }

    auto animations = read("animations");
    if (!animations) return std::move(animations.failure());
    if (*animations) take("animations", **animations);
    options = std::move(chosen.formats);
    if (auto godot = readGodotRoot(given.godotRoot, options, wording); !godot) {
        return std::move(godot.failure());
    }
    return options;
}

}  // namespace vorlim
