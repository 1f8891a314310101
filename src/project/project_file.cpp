#include "project/project_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include "atlas/atlas_messages.h"
#include "base/quoted_text.h"
#include "document/document.h"
#include "image/image.h"
#include "io/file_read.h"
#include "project/atlas_settings_json.h"
#include "project/project_json.h"

// std::quoted is in scope through <iomanip> (argument-dependent lookup), hence vorlim::quoted.
namespace vorlim {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A project file larger than this is not one a person or the editor made.
constexpr std::uint64_t kLargestProjectBytes = std::uint64_t{1} << 30;

std::string storedPath(const std::string& path, const std::string& folder) {
    const fs::path base = fs::absolute(folder.empty() ? "." : folder).lexically_normal();
    const fs::path file = fs::absolute(path).lexically_normal();
    const fs::path relative = file.lexically_relative(base);
    return (relative.empty() ? file : relative).generic_string();
}

std::string openedPath(const std::string& stored, const std::string& folder) {
    const fs::path path(stored);
    if (path.is_absolute() || folder.empty()) return path.lexically_normal().generic_string();
    return (fs::path(folder) / path).lexically_normal().generic_string();
}

// Whole numbers as 64, not 64.0, as a person would write them.
Json numberOf(float value) {
    const double exact = value;
    if (std::abs(exact) < 1e15 && std::trunc(exact) == exact) {
        return Json(static_cast<long long>(exact));
    }
    return Json(exact);
}

std::string wrongType(std::string_view key, std::string_view wanted, const Json& value) {
    return vorlim::quoted(key) + " must be " + std::string(wanted) + ", not " + shownJson(value);
}

std::optional<std::string> readCanvas(const Json& canvas, int& side) {
    if (!canvas.is_object()) return wrongType("canvas", "an object", canvas);
    long long width = side;
    long long height = side;
    for (const auto& [key, value] : canvas.items()) {
        if (key != "width" && key != "height") {
            return "unknown key " + vorlim::quoted(key) + " in " + vorlim::quoted("canvas");
        }
        if (!value.is_number_integer()) return wrongType(key, "a whole number", value);
        (key == "width" ? width : height) = value.get<long long>();
    }
    if (width != height ||
        std::find(kCanvasSides.begin(), kCanvasSides.end(), width) == kCanvasSides.end()) {
        return "the canvas must be square, of 512, 1024, 2048 or 4096 pixels, not " +
               std::to_string(width) + "x" + std::to_string(height);
    }
    side = static_cast<int>(width);
    return std::nullopt;
}

std::optional<std::string> readPivot(const Json& value, AtlasPivot& pivot) {
    if (!value.is_object()) return wrongType("pivot", "an object", value);
    bool x = false, y = false;
    for (const auto& [key, number] : value.items()) {
        if (key != "x" && key != "y") {
            return "unknown key " + vorlim::quoted(key) + " in " + vorlim::quoted("pivot");
        }
        if (!number.is_number() || !(std::abs(number.get<double>()) <= kFarthestPivot)) {
            return wrongType(key, "a number from -1000 to 1000", number);
        }
        (key == "x" ? pivot.x : pivot.y) = number.get<double>();
        (key == "x" ? x : y) = true;
    }
    if (!x || !y) return std::string("a pivot needs \"x\" and \"y\"");
    return std::nullopt;
}

// The value of `name` ("borders", "padding"): pixels from the four edges.
std::optional<std::string> readInsets(const std::string& name, const Json& value,
                                      AtlasInsets& insets) {
    if (!value.is_object()) return wrongType(name, "an object", value);
    constexpr std::array kSides{"left", "top", "right", "bottom"};
    long long* fields[] = {&insets.left, &insets.top, &insets.right, &insets.bottom};
    for (const auto& [key, number] : value.items()) {
        const auto side = std::find(kSides.begin(), kSides.end(), key);
        if (side == kSides.end()) {
            return "unknown key " + vorlim::quoted(key) + " in " + vorlim::quoted(name);
        }
        if (!number.is_number_integer() || number.get<long long>() < 0 ||
            number.get<long long>() > kMaxImageSide) {
            return wrongType(key, "a whole number of pixels", number);
        }
        *fields[side - kSides.begin()] = number.get<long long>();
    }
    return std::nullopt;
}

Json pivotJson(const AtlasPivot& pivot) {
    return {{"x", pivot.x}, {"y", pivot.y}};
}

Json insetsJson(const AtlasInsets& b) {
    return {{"left", b.left}, {"top", b.top}, {"right", b.right}, {"bottom", b.bottom}};
}

std::optional<std::string> readAnimation(const Json& entry, NamedAnimation& animation) {
    if (!entry.is_object()) return wrongType("animations", "a list of objects", entry);
    bool hasName = false;
    for (const auto& [key, value] : entry.items()) {
        if (key == "name") {
            if (!value.is_string()) return wrongType(key, "text", value);
            animation.name = value.get<std::string>();
            hasName = true;
        } else if (key == "frames") {
            if (!value.is_array()) return wrongType(key, "a list of sprite names", value);
            for (const Json& frame : value) {
                if (!frame.is_string()) return wrongType(key, "a list of sprite names", value);
                animation.frames.push_back(frame.get<std::string>());
            }
        } else if (key == "fps") {
            if (!value.is_number() || !(value.get<double>() > 0) ||
                !std::isfinite(value.get<double>())) {
                return wrongType(key, "a number above 0", value);
            }
            animation.framesPerSecond = value.get<double>();
        } else if (key == "loop") {
            if (!value.is_boolean()) return wrongType(key, "true or false", value);
            animation.loops = value.get<bool>();
        } else {
            return "unknown key " + vorlim::quoted(key) + " in an animation";
        }
    }
    if (!hasName) return std::string("an animation has no \"name\"");
    return std::nullopt;
}

std::optional<std::string> readSprite(const Json& entry, const std::string& folder,
                                      ProjectSprite& sprite) {
    if (!entry.is_object()) return wrongType("sprites", "a list of objects", entry);
    bool hasPath = false;
    for (const auto& [key, value] : entry.items()) {
        if (key == "path" || key == "name") {
            if (!value.is_string()) return wrongType(key, "text", value);
            (key == "path" ? sprite.path : sprite.name) = value.get<std::string>();
            hasPath = hasPath || key == "path";
        } else if (key == "x" || key == "y" || key == "width" || key == "height") {
            if (!value.is_number()) return wrongType(key, "a number", value);
            const double number = value.get<double>();
            const bool side = key == "width" || key == "height";
            // No picture is wider than kMaxImageSide, so neither is a sprite drawn from one.
            if (!(std::abs(number) <= std::numeric_limits<float>::max()) ||
                (side && !(number >= 0 && number <= kMaxImageSide))) {
                return "the sprite " + vorlim::quoted(sprite.name) + " has " + vorlim::quoted(key) +
                       " " + shownJson(value);
            }
            float& field = key == "x"       ? sprite.x
                           : key == "y"     ? sprite.y
                           : key == "width" ? sprite.width
                                            : sprite.height;
            field = static_cast<float>(number);
        } else if (key == "lockAspect") {
            if (!value.is_boolean()) return wrongType(key, "true or false", value);
            sprite.lockAspect = value.get<bool>();
        } else if (key == "pivot") {
            if (auto error = readPivot(value, sprite.pivot.emplace())) return error;
        } else if (key == "borders" || key == "padding") {
            auto& insets = key == "borders" ? sprite.borders : sprite.padding;
            if (auto error = readInsets(key, value, insets.emplace())) return error;
        } else {
            return "unknown key " + vorlim::quoted(key) + " in a sprite";
        }
    }
    if (!hasPath || sprite.path.empty()) return std::string("a sprite has no \"path\"");
    sprite.path = openedPath(sprite.path, folder);
    return std::nullopt;
}

// Bounds of a project's folders, far above any made by hand, so that a hostile file stays small.
constexpr std::size_t kMostFolders = 1000;
constexpr std::size_t kMostPatterns = 100;
constexpr std::size_t kLongestPattern = 1024;

std::optional<std::string> readPatterns(const std::string& key, const Json& value,
                                        std::vector<std::string>& patterns) {
    if (!value.is_array() || value.size() > kMostPatterns) {
        return wrongType(key, "a list of up to " + std::to_string(kMostPatterns) + " patterns",
                         value);
    }
    for (const Json& pattern : value) {
        if (!pattern.is_string() || pattern.get_ref<const std::string&>().empty() ||
            pattern.get_ref<const std::string&>().size() > kLongestPattern) {
            return wrongType(key, "a list of patterns such as \"*.png\"", value);
        }
        patterns.push_back(pattern.get<std::string>());
    }
    return std::nullopt;
}

std::optional<std::string> readFolder(const Json& entry, const std::string& folder,
                                      ProjectFolder& read) {
    if (!entry.is_object()) return wrongType("folders", "a list of objects", entry);
    for (const auto& [key, value] : entry.items()) {
        if (key == "path") {
            if (!value.is_string()) return wrongType(key, "text", value);
            read.path = value.get<std::string>();
        } else if (key == "include" || key == "exclude") {
            auto& patterns = key == "include" ? read.include : read.exclude;
            if (auto error = readPatterns(key, value, patterns)) return error;
        } else {
            return "unknown key " + vorlim::quoted(key) + " in a folder";
        }
    }
    if (read.path.empty()) return std::string("a folder has no \"path\"");
    read.path = openedPath(read.path, folder);
    return std::nullopt;
}

std::optional<std::string> readProject(const Json& root, const std::string& folder,
                                       Project& project) {
    if (!root.is_object()) return std::string("it holds no JSON object");
    const auto version = root.find("version");
    if (version == root.end()) return std::string("it has no \"version\"");
    if (!version->is_number_integer()) return wrongType("version", "a whole number", *version);
    if (version->get<long long>() > kProjectVersion) {
        return "it is of version " + shownJson(*version) + "; this program reads version " +
               std::to_string(kProjectVersion) + " and older";
    }
    if (version->get<long long>() < 1) return wrongType("version", "1 or more", *version);
    for (const auto& [key, value] : root.items()) {
        if (key == "version") continue;
        if (key == "canvas") {
            if (auto error = readCanvas(value, project.canvasSide)) return error;
        } else if (key == "sprites") {
            if (!value.is_array()) return wrongType(key, "a list", value);
            for (const Json& entry : value) {
                ProjectSprite sprite;
                if (auto error = readSprite(entry, folder, sprite)) return error;
                project.sprites.push_back(std::move(sprite));
            }
        } else if (key == "folders") {
            if (!value.is_array() || value.size() > kMostFolders) {
                return wrongType(
                    key, "a list of up to " + std::to_string(kMostFolders) + " folders", value);
            }
            for (const Json& entry : value) {
                if (auto error = readFolder(entry, folder, project.folders.emplace_back())) {
                    return error;
                }
            }
        } else if (key == "animations") {
            if (!value.is_array()) return wrongType(key, "a list", value);
            for (const Json& entry : value) {
                if (auto error = readAnimation(entry, project.animations.emplace_back())) {
                    return error;
                }
            }
        } else if (key == "atlas") {
            auto settings = atlasSettingsFromJson(value);
            if (!settings) return "atlas: " + settings.failure().message;
            project.atlas = std::move(*settings);
            // "sub/" would make the hidden "sub/.png".
            const std::string& output = project.atlas.output;
            if (!output.empty() &&
                (output.back() == '/' || output.back() == '\\' ||
                 fs::path(output).filename() == "." || fs::path(output).filename() == "..")) {
                return "atlas: \"output\" must name a file, not " + vorlim::quoted(output);
            }
        } else {
            return "unknown key " + vorlim::quoted(key);
        }
    }
    return std::nullopt;
}

}  // namespace

AtlasResult<std::string> projectFileText(const Project& project, const std::string& folder) {
    Json root = Json::object();
    root["version"] = kProjectVersion;
    root["canvas"] = {{"width", project.canvasSide}, {"height", project.canvasSide}};
    Json sprites = Json::array();
    for (const ProjectSprite& s : project.sprites) {
        Json sprite = {{"path", storedPath(s.path, folder)},
                       {"name", s.name},
                       {"x", numberOf(s.x)},
                       {"y", numberOf(s.y)},
                       {"width", numberOf(s.width)},
                       {"height", numberOf(s.height)},
                       {"lockAspect", s.lockAspect}};
        if (s.pivot) sprite["pivot"] = pivotJson(*s.pivot);
        if (s.borders) sprite["borders"] = insetsJson(*s.borders);
        if (s.padding) sprite["padding"] = insetsJson(*s.padding);
        sprites.push_back(std::move(sprite));
    }
    root["sprites"] = std::move(sprites);
    if (!project.folders.empty()) {
        Json folders = Json::array();
        for (const ProjectFolder& f : project.folders) {
            Json entry = {{"path", storedPath(f.path, folder)}};
            if (!f.include.empty()) entry["include"] = f.include;
            if (!f.exclude.empty()) entry["exclude"] = f.exclude;
            folders.push_back(std::move(entry));
        }
        root["folders"] = std::move(folders);
    }
    if (!project.animations.empty()) {
        Json animations = Json::array();
        for (const NamedAnimation& a : project.animations) {
            animations.push_back({{"name", a.name},
                                  {"frames", a.frames},
                                  {"fps", a.framesPerSecond},
                                  {"loop", a.loops}});
        }
        root["animations"] = std::move(animations);
    }
    root["atlas"] = atlasSettingsJson(project.atlas);
    try {
        return root.dump(2) + "\n";
    } catch (const nlohmann::json::type_error&) {
        return failureOf(AtlasFailureKind::Refused,
                         "a file path or a sprite name is not UTF-8 text, which a project file "
                         "holds");
    }
}

AtlasResult<Project> parseProjectText(std::string_view text, const std::string& folder) {
    auto parsed = parseProjectJson(text);
    if (auto* refusal = std::get_if<std::string>(&parsed)) {
        return failureOf(AtlasFailureKind::Refused, std::move(*refusal));
    }
    Project project;
    if (auto error = readProject(std::get<Json>(parsed), folder, project)) {
        return failureOf(AtlasFailureKind::Refused, std::move(*error));
    }
    return project;
}

AtlasResult<Project> readProjectFile(const std::string& path) {
    if (const std::string_view reason = unreadableReason(path); !reason.empty()) {
        return failureOf(AtlasFailureKind::Failed, std::string(reason));
    }
    const auto bytes = readWholeFile(path, kLargestProjectBytes);
    if (!bytes) return failureOf(AtlasFailureKind::Failed, "it could not be read");
    return parseProjectText(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        projectFolder(path));
}

bool isProjectPath(std::string_view path) {
    constexpr std::string_view kExtension = ".vorlim";
    if (path.size() < kExtension.size()) return false;
    const std::string_view tail = path.substr(path.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::string projectFolder(const std::string& path) {
    return fs::path(path).parent_path().generic_string();
}

}  // namespace vorlim
