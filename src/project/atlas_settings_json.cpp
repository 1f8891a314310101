#include "project/atlas_settings_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string_view>

#include "atlas/atlas_options.h"
#include "atlas/atlas_setting_table.h"
#include "base/quoted_text.h"
#include "export/atlas_export.h"
#include "project/project_json.h"

// std::quoted is in scope through <iomanip> (argument-dependent lookup), hence vorlim::quoted.
namespace vorlim {

namespace {

using Json = nlohmann::ordered_json;

// Everything given in the block: the table's settings typed, the rest as the command line would
// have given it.
struct Given {
    std::string algorithm = "canvas";
    GivenSettings settings;
    FormatArguments formats;
    std::vector<std::string> textures;
    std::vector<AtlasVariant> variants;
};

std::string wrongType(std::string_view key, std::string_view wanted, const Json& value) {
    return vorlim::quoted(key) + " must be " + std::string(wanted) + ", not " + shownJson(value);
}

std::optional<std::string> readVariants(const Json& list, std::vector<AtlasVariant>& into) {
    if (!list.is_array()) return wrongType("variants", "a list", list);
    std::set<std::string> suffixes;
    for (const Json& entry : list) {
        if (!entry.is_object()) return wrongType("variants", "a list of objects", entry);
        AtlasVariant variant;
        for (const auto& [key, value] : entry.items()) {
            if (key == "suffix") {
                if (!value.is_string()) return wrongType("suffix", "text", value);
                variant.suffix = value.get<std::string>();
            } else if (key == "scale") {
                if (!value.is_number()) return wrongType("scale", "a number", value);
                variant.scale = value.get<double>();
            } else {
                return "unknown key " + vorlim::quoted(key) + " in a variant (suffix, scale)";
            }
        }
        if (!std::isfinite(variant.scale) || variant.scale <= 0 || variant.scale > 4) {
            return "the variant " + vorlim::quoted(variant.suffix) +
                   " needs a scale above 0 and at most 4, not " + Json(variant.scale).dump();
        }
        if (variant.suffix.find_first_of("/\\") != std::string::npos) {
            return "the variant suffix " + vorlim::quoted(variant.suffix) +
                   " may not hold a folder";
        }
        if (!suffixes.insert(variant.suffix).second) {
            return "two variants have the suffix " + vorlim::quoted(variant.suffix);
        }
        into.push_back(std::move(variant));
    }
    return std::nullopt;
}

// Each a path, relative to the project's folder, or {"path": ..., "extension": ".json"} where
// the template's name gives no extension or another one.
std::optional<std::string> readTemplates(const Json& list, FormatArguments& into) {
    if (!list.is_array()) return wrongType("templates", "a list", list);
    for (const Json& entry : list) {
        std::string path, extension;
        if (entry.is_string()) {
            path = entry.get<std::string>();
        } else if (entry.is_object()) {
            for (const auto& [key, value] : entry.items()) {
                if (key != "path" && key != "extension") {
                    return "unknown key " + vorlim::quoted(key) +
                           " in a template (path, extension)";
                }
                if (!value.is_string()) return wrongType(key, "text", value);
                (key == "path" ? path : extension) = value.get<std::string>();
            }
        } else {
            return wrongType("templates", "a list of texts or objects", entry);
        }
        if (extension.empty()) extension = templateExtension(path);
        if (extension.empty()) {
            return "the template " + vorlim::quoted(path) +
                   " needs an \"extension\": its name gives none for its files";
        }
        into.templates.push_back(std::move(path));
        into.templateExts.push_back(std::move(extension));
    }
    return std::nullopt;
}

// A setting of the table, typed as the JSON holds it.
std::optional<std::string> readSetting(const AtlasSetting& setting, const Json& value,
                                       SettingWording wording, GivenSettings& given) {
    const std::string key(setting.key);
    AtlasResult<SettingValue> read = SettingValue();
    switch (setting.kind) {
        case SettingKind::Switch:
            if (!value.is_boolean()) return wrongType(key, "true or false", value);
            read = SettingValue(value.get<bool>());
            break;
        case SettingKind::WholeNumber:
        case SettingKind::Factor: {
            if (!value.is_number()) return wrongType(key, "a number", value);
            std::variant<long long, double> number = value.get<double>();
            if (value.is_number_unsigned()) {
                number = static_cast<long long>(
                    std::min<std::uint64_t>(value.get<std::uint64_t>(), LLONG_MAX));
            } else if (value.is_number_integer()) {
                number = value.get<long long>();
            }
            read = settingFromNumber(setting, number, value.dump(), wording);
            break;
        }
        case SettingKind::Choice:
        case SettingKind::Text:
            if (!value.is_string()) return wrongType(key, "text", value);
            read = settingFromText(setting, value.get<std::string>(), wording);
            break;
    }
    if (!read) return std::move(read.failure().message);
    given.give(setting, *read);
    return std::nullopt;
}

std::optional<std::string> readKey(const std::string& key, const Json& value,
                                   SettingWording wording, Given& given) {
    const AtlasSetting* setting = findAtlasSetting(key);
    // Read with the formats, as the command line's are.
    if (setting && setting->section == SettingSection::Formats) {
        if (!value.is_string()) return wrongType(key, "text", value);
        (given.formats.*setting->given).push_back(value.get<std::string>());
        return std::nullopt;
    }
    // The project's algorithm has canvas beside the packers; it is read below.
    if (setting && key != "algorithm") return readSetting(*setting, value, wording, given.settings);
    if (key == "algorithm") {
        if (!value.is_string()) return wrongType(key, "text", value);
        given.algorithm = value.get<std::string>();
        return std::nullopt;
    }
    if (key == "format") {
        if (!value.is_array()) return wrongType(key, "a list", value);
        for (const Json& name : value) {
            if (!name.is_string()) return wrongType(key, "a list of texts", value);
            given.formats.format.push_back(name.get<std::string>());
        }
        return std::nullopt;
    }
    if (key == "textures") {
        if (!value.is_array()) return wrongType(key, "a list", value);
        for (const Json& name : value) {
            if (!name.is_string()) return wrongType(key, "a list of texts", value);
            given.textures.push_back(name.get<std::string>());
        }
        return std::nullopt;
    }
    if (key == "variants") return readVariants(value, given.variants);
    if (key == "templates") return readTemplates(value, given.formats);
    return "unknown key " + vorlim::quoted(key) + " in " + vorlim::quoted("atlas");
}

// What the canvas algorithm cannot do, since it keeps every sprite as it was placed.
std::optional<std::string> canvasRefusal(const AtlasSettings& s, SettingWording wording) {
    for (const auto& [wanted, key] :
         {std::pair{s.pack.trim, "trim"}, std::pair{s.pack.alias, "alias"},
          std::pair{s.pack.rotate, "rotate"}, std::pair{s.pack.autoSize, "size"},
          std::pair{s.pack.multipack, "multipack"}, std::pair{s.pack.extrude > 0, "extrude"},
          std::pair{s.pack.scale != 1, "scale"}, std::pair{s.pack.premultiply, "premultiply"},
          std::pair{!s.variants.empty(), "variants"},
          std::pair{!s.pack.textures.formats.empty(), "textures"}}) {
        if (wanted) {
            const AtlasSetting* setting = findAtlasSetting(key);
            const std::string name = wording == SettingWording::CommandLine ? vorlim::quoted(key)
                                     : setting ? settingName(*setting, wording)
                                               : atlasOptionName(key, wording);
            return name +
                   " needs the algorithm rows or maxrects: with canvas the sprites stay as they "
                   "were placed";
        }
    }
    return std::nullopt;
}

// The section's settings that differ from what leaving them out gives, typed as they are held.
void writeSettings(const AtlasOptions& options, SettingSection section, Json& atlas) {
    for (const AtlasSetting& setting : atlasSettingTable()) {
        if (setting.section != section || setting.key == "algorithm") continue;
        const SettingValue value = setting.member.get(options);
        if (value == impliedValue(setting, options)) continue;
        // Kept by the Atlas tab while no format is checked, but no file may say so.
        if (setting.needsTextures && options.pack.textures.formats.empty()) continue;
        if (setting.needs) {
            const AtlasSetting& needed = *findAtlasSetting(setting.needs->key);
            if (needed.member.get(options) != SettingValue(setting.needs->choice)) continue;
        }
        const std::string key(setting.key);
        if (setting.kind == SettingKind::Choice) {
            atlas[key] = settingText(setting, value);
        } else {
            std::visit([&](const auto& held) { atlas[key] = held; }, value);
        }
    }
}

}  // namespace

AtlasResult<AtlasSettings> atlasSettingsFromJson(const Json& atlas, SettingWording wording) {
    const auto refused = [](std::string message) {
        return failureOf(AtlasFailureKind::Refused, std::move(message));
    };
    if (!atlas.is_object()) return refused(wrongType("atlas", "an object", atlas));
    Given given;
    for (const auto& [key, value] : atlas.items()) {
        if (auto error = readKey(key, value, wording, given)) return refused(std::move(*error));
    }
    AtlasSettings settings;
    settings.output = given.settings.options.output;
    if (given.algorithm == "rows" || given.algorithm == "maxrects") {
        const bool rows = given.algorithm == "rows";
        settings.algorithm = rows ? AtlasAlgorithm::Rows : AtlasAlgorithm::MaxRects;
        given.settings.give(*findAtlasSetting("algorithm"),
                            static_cast<int>(rows ? PackAlgorithm::Rows : PackAlgorithm::MaxRects));
    } else if (given.algorithm != "canvas") {
        return refused(vorlim::quoted("algorithm") + " takes canvas, rows or maxrects, not " +
                       vorlim::quoted(given.algorithm));
    }
    if (auto needs = checkSettingNeeds(given.settings, wording); !needs) {
        return std::move(needs.failure());
    }
    settings.pack = given.settings.options.pack;
    settings.png = given.settings.options.png;
    settings.strict = given.settings.options.strict;
    settings.variants = std::move(given.variants);
    if (auto error = readTextureFormats(given.textures, settings.pack.textures)) {
        return refused(std::move(*error));
    }
    const auto needs =
        checkTextureNeeds(given.settings, !settings.pack.textures.formats.empty(), wording);
    if (!needs) return needs.failure();
    if (auto error = textureRefusal(settings.pack.textures, wording))
        return refused(std::move(*error));
    if (settings.algorithm == AtlasAlgorithm::Canvas) {
        if (auto error = canvasRefusal(settings, wording)) return refused(std::move(*error));
    }
    const std::string png = exportPathsFor(settings.output.empty() ? "atlas" : settings.output).png;
    auto formats = readFormatOptions(given.formats, png, wording);
    if (!formats) return std::move(formats.failure());
    settings.formats = std::move(*formats);
    if (settings.pack.rotate) {
        const auto turned = sheetRotation(settings.formats, wording);
        if (!turned) return turned.failure();
        settings.pack.rotation = *turned;
    }
    return settings;
}

Json atlasSettingsJson(const AtlasSettings& s) {
    Json atlas = Json::object();
    const AtlasOptions options{s.pack, s.formats, s.png, s.strict, s.output};
    writeSettings(options, SettingSection::Output, atlas);
    if (s.algorithm != AtlasAlgorithm::Canvas) {
        atlas["algorithm"] = s.algorithm == AtlasAlgorithm::Rows ? "rows" : "maxrects";
    }
    writeSettings(options, SettingSection::Packing, atlas);
    if (!s.pack.textures.formats.empty()) {
        Json names = Json::array();
        for (TextureFormat format : s.pack.textures.formats) {
            names.push_back(textureFormatInfo(format).name);
        }
        atlas["textures"] = names;
    }
    if (s.formats != defaultFormatOptions()) {
        Json names = Json::array();
        for (const AtlasFormat* format : s.formats.formats) names.push_back(format->name);
        // Beside templates the XML is written only when named: templates alone write none.
        if (s.formats.formats != defaultFormatOptions().formats || !s.formats.templates.empty()) {
            atlas["format"] = names;
        }
        writeSettings(options, SettingSection::Formats, atlas);
        if (!s.formats.templates.empty()) {
            Json templates = Json::array();
            for (const TemplateChoice& t : s.formats.templates) {
                if (t.extension == templateExtension(t.path)) {
                    templates.push_back(t.path);
                } else {
                    templates.push_back({{"path", t.path}, {"extension", t.extension}});
                }
            }
            atlas["templates"] = templates;
        }
    }
    writeSettings(options, SettingSection::Png, atlas);
    writeSettings(options, SettingSection::Common, atlas);
    if (!s.variants.empty()) {
        Json variants = Json::array();
        for (const AtlasVariant& v : s.variants) {
            variants.push_back({{"suffix", v.suffix}, {"scale", v.scale}});
        }
        atlas["variants"] = variants;
    }
    return atlas;
}

}  // namespace vorlim
