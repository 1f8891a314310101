#include "project/atlas_settings_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include "atlas/atlas_options.h"
#include "base/quoted_text.h"
#include "export/atlas_export.h"

// std::quoted is in scope through <iomanip> (argument-dependent lookup), hence vorlim::quoted.
namespace vorlim {

namespace {

using Json = nlohmann::ordered_json;

// Everything given in the block, as the command line would have given it.
struct Given {
    std::string output;
    std::string algorithm = "canvas";
    GivenPackOptions pack;
    FormatArguments formats;
    std::vector<std::string> pngLevel, pngFilter;
    bool pngOptimize = false;
    bool strict = false;
    std::vector<AtlasVariant> variants;
};

using Texts = std::vector<std::string>& (*)(Given&);
using Switch = bool& (*)(Given&);

enum class Kind { Number, Text };

// The options that take one value.
struct ValueKey {
    std::string_view name;
    Kind kind;
    Texts texts;
};

constexpr ValueKey kValueKeys[] = {
    {"padding", Kind::Number, [](Given& g) -> auto& {return g.pack.padding;
}  // namespace
}  // namespace vorlim
, {"border", Kind::Number, [](Given& g) -> auto& {return g.pack.border;
}
}
, {"extrude", Kind::Number, [](Given& g) -> auto& {return g.pack.extrude;
}
}
, {"size", Kind::Text, [](Given& g) -> auto& {return g.pack.size;
}
}
, {"max-size", Kind::Number, [](Given& g) -> auto& {return g.pack.maxSize;
}
}
, {"scale", Kind::Number, [](Given& g) -> auto& {return g.pack.scale;
}
}
, {"names", Kind::Text, [](Given& g) -> auto& {return g.formats.names;
}
}
, {"root", Kind::Text, [](Given& g) -> auto& {return g.formats.root;
}
}
, {"pivot", Kind::Text, [](Given& g) -> auto& {return g.formats.pivot;
}
}
, {"godot-root", Kind::Text, [](Given& g) -> auto& {return g.formats.godotRoot;
}
}
, {"animations", Kind::Text, [](Given& g) -> auto& {return g.formats.animations;
}
}
, {"png-level", Kind::Number, [](Given& g) -> auto& {return g.pngLevel;
}
}
, {"png-filter", Kind::Text, [](Given& g) -> auto& {return g.pngFilter;
}
}
,
}
;

struct SwitchKey {
    std::string_view name;
    Switch value;
};

constexpr SwitchKey kSwitchKeys[] = {{"trim", [](Given& g) -> auto& {return g.pack.trim;
}
}
, {"alias", [](Given& g) -> auto& {return g.pack.alias;
}
}
, {"rotate", [](Given& g) -> auto& {return g.pack.rotate;
}
}
, {"pot", [](Given& g) -> auto& {return g.pack.pot;
}
}
, {"square", [](Given& g) -> auto& {return g.pack.square;
}
}
, {"premultiply", [](Given& g) -> auto& {return g.pack.premultiply;
}
}
, {"multipack", [](Given& g) -> auto& {return g.pack.multipack;
}
}
, {"strict", [](Given& g) -> auto& {return g.strict;
}
}
, {"png-optimize", [](Given& g) -> auto& {return g.pngOptimize;
}
}
,
}
;

std::string wrongType(std::string_view key, std::string_view wanted, const Json& value) {
    return vorlim::quoted(key) + " must be " + std::string(wanted) + ", not " + value.dump();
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

std::optional<std::string> readKey(const std::string& key, const Json& value, Given& given) {
    for (const ValueKey& k : kValueKeys) {
        if (k.name != key) continue;
        if (k.kind == Kind::Number) {
            if (!value.is_number()) return wrongType(key, "a number", value);
            k.texts(given).push_back(value.dump());
        } else {
            if (!value.is_string()) return wrongType(key, "text", value);
            k.texts(given).push_back(value.get<std::string>());
        }
        return std::nullopt;
    }
    for (const SwitchKey& k : kSwitchKeys) {
        if (k.name != key) continue;
        if (!value.is_boolean()) return wrongType(key, "true or false", value);
        k.value(given) = value.get<bool>();
        return std::nullopt;
    }
    if (key == "output" || key == "algorithm") {
        if (!value.is_string()) return wrongType(key, "text", value);
        (key == "output" ? given.output : given.algorithm) = value.get<std::string>();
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
    if (key == "variants") return readVariants(value, given.variants);
    if (key == "templates") return readTemplates(value, given.formats);
    return "unknown key " + vorlim::quoted(key) + " in " + vorlim::quoted("atlas");
}

// What the canvas algorithm cannot do, since it keeps every sprite as it was placed.
std::optional<std::string> canvasRefusal(const AtlasSettings& s) {
    for (const auto& [wanted, key] :
         {std::pair{s.pack.trim, "trim"}, std::pair{s.pack.alias, "alias"},
          std::pair{s.pack.rotate, "rotate"}, std::pair{s.pack.autoSize, "size"},
          std::pair{s.pack.multipack, "multipack"}, std::pair{s.pack.extrude > 0, "extrude"},
          std::pair{s.pack.scale != 1, "scale"}, std::pair{s.pack.premultiply, "premultiply"},
          std::pair{!s.variants.empty(), "variants"}}) {
        if (wanted) {
            return vorlim::quoted(key) +
                   " needs the algorithm rows or maxrects: with canvas the sprites stay as they "
                   "were placed";
        }
    }
    return std::nullopt;
}

std::string numberText(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

std::variant<AtlasSettings, std::string> atlasSettingsFromJson(const Json& atlas) {
    if (!atlas.is_object()) return wrongType("atlas", "an object", atlas);
    Given given;
    for (const auto& [key, value] : atlas.items()) {
        if (auto error = readKey(key, value, given)) return *error;
    }
    AtlasSettings settings;
    settings.output = given.output;
    if (given.algorithm == "rows" || given.algorithm == "maxrects") {
        settings.algorithm =
            given.algorithm == "rows" ? AtlasAlgorithm::Rows : AtlasAlgorithm::MaxRects;
        given.pack.algorithm.push_back(given.algorithm);
    } else if (given.algorithm != "canvas") {
        return vorlim::quoted("algorithm") + " takes canvas, rows or maxrects, not " +
               vorlim::quoted(given.algorithm);
    }
    if (auto error = packSettingsFrom(given.pack, false, false, settings.pack)) {
        return error->message;
    }
    settings.variants = std::move(given.variants);
    if (settings.algorithm == AtlasAlgorithm::Canvas) {
        if (auto error = canvasRefusal(settings)) return *error;
    }
    const std::string png = exportPathsFor(given.output.empty() ? "atlas" : given.output).png;
    auto formats = readFormatOptions(given.formats, png);
    if (auto* error = std::get_if<std::string>(&formats)) return std::move(*error);
    settings.formats = std::get<FormatOptions>(std::move(formats));
    if (auto error =
            sheetRotation(settings.formats, settings.pack.rotate, settings.pack.rotation)) {
        return *error;
    }
    if (auto error = pngOptionsFrom(given.pngLevel, given.pngFilter, settings.png)) return *error;
    settings.png.optimize = given.pngOptimize;
    // As on the command line: the smallest file unless a filter is chosen.
    if (settings.png.optimize && given.pngFilter.empty()) settings.png.filter = PngFilter::Smallest;
    settings.strict = given.strict;
    return settings;
}

Json atlasSettingsJson(const AtlasSettings& s) {
    Json atlas = Json::object();
    const PackSettings defaults;
    if (!s.output.empty()) atlas["output"] = s.output;
    if (s.algorithm != AtlasAlgorithm::Canvas) {
        atlas["algorithm"] = s.algorithm == AtlasAlgorithm::Rows ? "rows" : "maxrects";
    }
    for (const auto& [value, key] :
         {std::pair{s.pack.padding, "padding"}, std::pair{s.pack.border, "border"},
          std::pair{s.pack.extrude, "extrude"}}) {
        if (value != 0) atlas[key] = value;
    }
    for (const auto& [on, key] : {std::pair{s.pack.trim, "trim"}, std::pair{s.pack.alias, "alias"},
                                  std::pair{s.pack.rotate, "rotate"}}) {
        if (on) atlas[key] = true;
    }
    if (s.pack.autoSize) {
        atlas["size"] = "auto";
        if (s.pack.maxSide != defaults.maxSide) atlas["max-size"] = s.pack.maxSide;
        if (s.pack.powerOfTwo) atlas["pot"] = true;
        if (s.pack.square) atlas["square"] = true;
    }
    if (s.pack.scale != 1) atlas["scale"] = s.pack.scale;
    if (s.pack.premultiply) atlas["premultiply"] = true;
    if (s.pack.multipack) atlas["multipack"] = true;
    if (s.formats != defaultFormatOptions()) {
        Json names = Json::array();
        for (const AtlasFormat* format : s.formats.formats) names.push_back(format->name);
        if (s.formats.formats != defaultFormatOptions().formats) atlas["format"] = names;
        if (s.formats.names == SpriteNames::Path) atlas["names"] = "path";
        if (s.formats.root) atlas["root"] = *s.formats.root;
        if (s.formats.pivot) {
            atlas["pivot"] = numberText(s.formats.pivot->x) + "," + numberText(s.formats.pivot->y);
        }
        if (s.formats.godotRoot) atlas["godot-root"] = *s.formats.godotRoot;
        if (s.formats.animationsFromNames) atlas["animations"] = "auto";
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
    const PngOptions png;
    if (s.png.level != png.level) atlas["png-level"] = s.png.level;
    if (s.png.filter == PngFilter::Adaptive) atlas["png-filter"] = "adaptive";
    if (s.png.filter == PngFilter::Smallest && !s.png.optimize) atlas["png-filter"] = "smallest";
    if (s.png.filter == PngFilter::None && s.png.optimize) atlas["png-filter"] = "none";
    if (s.png.optimize) atlas["png-optimize"] = true;
    if (s.strict) atlas["strict"] = true;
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
