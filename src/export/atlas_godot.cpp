#include <charconv>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/utf8_text.h"
#include "export/atlas_format.h"

namespace vorlim {

namespace {

void appendIntegers(std::string& out, std::initializer_list<long long> values) {
    bool first = true;
    for (const long long value : values) {
        if (!first) out += ", ";
        first = false;
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
}

// A string of Godot's text resources, in double quotes.
std::string quoted(std::string_view text) {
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
    out += quoted(data.godotFolder + sanitizeUtf8(data.sheets.at(frame.sheet).imageFileName));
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

// One AtlasTexture resource per sprite, "NAME.tres" in the output's folder; a name listed
// twice keeps its first frame.
std::vector<AtlasFilePart> godotFiles(const AtlasData& data) {
    std::vector<AtlasFilePart> files;
    std::unordered_set<std::string> seen;
    for (const AtlasFrame& frame : data.frames) {
        std::string name = sanitizeUtf8(frame.name);
        // Callers refuse such names first; a name must never lead out of the folder.
        if (!godotHoldsName(name) || !seen.insert(name).second) continue;
        files.push_back({"/" + name + ".tres", atlasTexture(frame, data)});
    }
    return files;
}

}  // namespace vorlim
