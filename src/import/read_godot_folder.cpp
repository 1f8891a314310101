#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/atlas_readers.h"
#include "import/reader_values.h"
#include "io/file_read.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;

// A folder of more resources than this is refused rather than read for ever.
constexpr std::size_t kMostResources = 65536;
constexpr std::size_t kLargestResourceBytes = std::size_t{1} << 20;

// The value of `key = ...` on a line of its own; empty when there is none.
std::string_view valueOf(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(key) && line.substr(key.size()).starts_with(" = ")) {
            return line.substr(key.size() + 3);
        }
    }
    return {};
}

// "Rect2(1, 2, 3, 4)" as whole numbers.
std::optional<std::array<long long, 4>> rectOf(std::string_view text) {
    if (!text.starts_with("Rect2(") || !text.ends_with(")")) return std::nullopt;
    text = text.substr(6, text.size() - 7);
    std::array<long long, 4> values{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',');
        if ((comma == std::string_view::npos) != (i == 3)) return std::nullopt;
        const auto value = reader_values::fraction(text.substr(0, comma));
        if (!value || *value != std::trunc(*value) ||
            std::fabs(*value) > static_cast<double>(kLargestAtlasCoordinate)) {
            return std::nullopt;
        }
        values[i] = static_cast<long long>(*value);
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return values;
}

// The texture's res:// path of the resource's one ext_resource.
std::string_view texturePath(std::string_view text) {
    const std::size_t at = text.find("[ext_resource type=\"Texture2D\" path=\"res://");
    if (at == std::string_view::npos) return {};
    const std::size_t start = text.find("res://", at) + 6;
    const std::size_t end = text.find('"', start);
    return end == std::string_view::npos ? std::string_view{} : text.substr(start, end - start);
}

// The folder res:// names: the nearest one above holding project.godot, or else the one the
// resources' folder lies in, where the sheet is written beside it.
fs::path resourceRoot(const fs::path& folder) {
    for (fs::path at = fs::absolute(folder); !at.empty(); at = at.parent_path()) {
        std::error_code ignored;
        if (fs::exists(at / "project.godot", ignored)) return at;
        if (at == at.parent_path()) break;
    }
    return fs::absolute(folder).parent_path();
}

}  // namespace

std::variant<std::optional<GodotResource>, std::string> parseGodotResource(std::string_view text,
                                                                           std::string name) {
    if (!text.starts_with("[gd_resource type=\"AtlasTexture\"")) return std::nullopt;
    const std::string what = "the sprite " + vorlim::quoted(name);
    const std::string_view image = texturePath(text);
    const auto region = rectOf(valueOf(text, "region"));
    if (image.empty() || !region) return what + " has no atlas texture and region";
    GodotResource resource;
    resource.texture = std::string(image);
    AtlasFrame& frame = resource.frame;
    frame.name = std::move(name);
    frame.x = (*region)[0];
    frame.y = (*region)[1];
    frame.width = (*region)[2];
    frame.height = (*region)[3];
    frame.sourceWidth = frame.width;
    frame.sourceHeight = frame.height;
    if (const std::string_view margin = valueOf(text, "margin"); !margin.empty()) {
        const auto m = rectOf(margin);
        if (!m) return what + " has a margin that is not Rect2 of whole numbers";
        // Where the region lies in the source, and how much larger the source is.
        frame.trimmed = true;
        frame.offsetX = (*m)[0];
        frame.offsetY = (*m)[1];
        frame.sourceWidth = frame.width + (*m)[2];
        frame.sourceHeight = frame.height + (*m)[3];
    }
    if (std::string fault = reader_values::frameFault(frame); !fault.empty()) return fault;
    return resource;
}

std::variant<AtlasData, std::string> readGodotFolder(const std::string& folder) {
    std::vector<fs::path> resources;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".tres") {
            resources.push_back(it->path());
            if (resources.size() > kMostResources) {
                return "it holds more than " + std::to_string(kMostResources) + " resources";
            }
        }
    }
    if (error) return "its resources cannot be listed: " + error.message();
    if (resources.empty()) return std::string("it holds no Godot resource (.tres)");
    std::sort(resources.begin(), resources.end());
    const fs::path root = resourceRoot(folder);
    const fs::path parent = fs::absolute(folder).parent_path();
    AtlasData data;
    std::map<std::string, std::size_t> sheets;
    for (const fs::path& path : resources) {
        std::string name = path.lexically_relative(folder).replace_extension().generic_string();
        const std::string what = "the sprite " + vorlim::quoted(name);
        const auto bytes = readWholeFile(path.string(), kLargestResourceBytes);
        if (!bytes) return what + "'s resource cannot be read";
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        auto parsed = parseGodotResource(text, std::move(name));
        if (auto* reason = std::get_if<std::string>(&parsed)) return std::move(*reason);
        auto& resource = std::get<std::optional<GodotResource>>(parsed);
        if (!resource) continue;
        const std::string sheet = (root / resource->texture)
                                      .lexically_normal()
                                      .lexically_relative(parent)
                                      .generic_string();
        const auto [found, added] = sheets.emplace(sheet, data.sheets.size());
        if (added) data.sheets.push_back({sheet, 0, 0});
        AtlasFrame& frame = resource->frame;
        frame.sheet = found->second;
        data.frames.push_back(std::move(frame));
    }
    if (data.frames.empty()) return std::string("it holds no AtlasTexture resource");
    return data;
}

}  // namespace vorlim
