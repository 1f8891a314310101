#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8_text.h"
#include "document/image_import.h"
#include "export/atlas_format.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

void appendIntegers(std::string& out, std::initializer_list<long long> values) {
    bool first = true;
    for (const long long value : values) {
        if (!first) out += ", ";
        first = false;
        appendInteger(out, value);
    }
}

// A string of Godot's text resources, in double quotes.
std::string godotString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

bool holdsFileName(std::string_view part) {
    // Godot's rule for a file name, which Windows and macOS also keep to.
    if (part.empty() || part == "." || part == "..") return false;
    if (static_cast<unsigned char>(part.front()) <= ' ') return false;
    if (static_cast<unsigned char>(part.back()) <= ' ') return false;
    for (const char c : part) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return part.find_first_of(":\\?*\"|%<>") == std::string_view::npos;
}

std::string atlasTexture(const AtlasFrame& frame, const AtlasData& data) {
    std::string out = "[gd_resource type=\"AtlasTexture\" load_steps=2 format=3]\n\n";
    out += "[ext_resource type=\"Texture2D\" path=";
    out += godotString(data.godotFolder + sanitizeUtf8(data.sheets.at(frame.sheet).imageFileName));
    out += " id=\"1_sheet\"]\n\n";
    out += "[resource]\n";
    out += "atlas = ExtResource(\"1_sheet\")\n";
    out += "region = Rect2(";
    appendIntegers(out, {frame.x, frame.y, frame.width, frame.height});
    out += ")\n";
    if (frame.trimmed) {
        // Where the region lies in the source, and how much larger the source is.
        out += "margin = Rect2(";
        appendIntegers(out, {frame.offsetX, frame.offsetY, frame.sourceWidth - frame.width,
                             frame.sourceHeight - frame.height});
        out += ")\n";
    }
    return out;
}

// Godot's SpriteFrames of the atlas's animations, each frame one of the AtlasTextures beside it
// (in `folder`, a res:// path).
std::string spriteFrames(const AtlasData& data, const std::string& folder) {
    std::vector<std::string> paths;  // one ext_resource per frame used, in order of first use
    std::vector<std::vector<std::size_t>> played;
    for (const AtlasAnimation& animation : data.animations) {
        played.emplace_back();
        for (const std::size_t frame : animation.frames) {
            const std::string path = folder + sanitizeUtf8(data.frames.at(frame).name) + ".tres";
            const auto at = std::find(paths.begin(), paths.end(), path);
            played.back().push_back(static_cast<std::size_t>(at - paths.begin()));
            if (at == paths.end()) paths.push_back(path);
        }
    }
    std::string out = "[gd_resource type=\"SpriteFrames\" load_steps=";
    out += std::to_string(paths.size() + 1);
    out += " format=3]\n\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out += "[ext_resource type=\"AtlasTexture\" path=" + godotString(paths[i]) + " id=\"" +
               std::to_string(i + 1) + "_frame\"]\n";
    }
    out += "\n[resource]\nanimations = [";
    for (std::size_t a = 0; a < data.animations.size(); ++a) {
        const AtlasAnimation& animation = data.animations[a];
        out += a == 0 ? "{\n" : ", {\n";
        out += "\"frames\": [";
        for (std::size_t f = 0; f < played[a].size(); ++f) {
            out += f == 0 ? "{\n" : ", {\n";
            out += "\"duration\": 1.0,\n\"texture\": ExtResource(\"" +
                   std::to_string(played[a][f] + 1) + "_frame\")\n}";
        }
        out += "],\n\"loop\": ";
        out += animation.loops ? "true" : "false";
        out += ",\n\"name\": &" + godotString(sanitizeUtf8(animation.name)) + ",\n\"speed\": ";
        out += nlohmann::json(animation.framesPerSecond).dump();
        out += "\n}";
    }
    out += "]\n";
    return out;
}

}  // namespace

bool godotHoldsName(std::string_view name) {
    // Each name is a file below the output's folder; "/" makes folders.
    if (name.empty()) return false;
    for (std::size_t at = 0;;) {
        const std::size_t slash = name.find('/', at);
        if (!holdsFileName(name.substr(at, slash - at))) return false;
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

// One AtlasTexture resource per sprite, "NAME.tres" in the output's folder (a name listed twice
// keeps its first frame), and with animations a SpriteFrames resource, "OUTPUT.tres".
std::vector<AtlasFilePart> godotFiles(const AtlasData& data) {
    std::vector<AtlasFilePart> files;
    std::unordered_set<std::string> seen;
    for (const AtlasFrame& frame : data.frames) {
        std::string name = sanitizeUtf8(frame.name);
        // Callers refuse such names first; a name must never lead out of the folder.
        if (!godotHoldsName(name) || !seen.insert(name).second) continue;
        files.push_back({"/" + name + ".tres", atlasTexture(frame, data)});
    }
    if (!data.animations.empty()) {
        // Beside the folder, where no sprite's name can take its place.
        const std::string base = fileNameWithoutExtension(data.sheets.at(0).imageFileName);
        files.push_back({".tres", spriteFrames(data, data.godotFolder + sanitizeUtf8(base) + "/")});
    }
    return files;
}

}  // namespace vorlim
