#include "export/template_data.h"

#include <string>
#include <vector>

#include "document/image_import.h"

namespace vorlim {

namespace {

using nlohmann::json;

constexpr std::string_view kAppName = "Vorlim Spritesheet Generator";
constexpr double kCentre = 0.5;

json insetsOrFalse(const std::optional<AtlasInsets>& insets) {
    if (!insets) return false;
    return {{"left", insets->left},
            {"top", insets->top},
            {"right", insets->right},
            {"bottom", insets->bottom}};
}

// Sets first and last on the objects of `list`, as free-tex-packer marks its lists for commas.
void markEnds(json& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]["first"] = i == 0;
        list[i]["last"] = i + 1 == list.size();
    }
}

json rectOf(const AtlasFrame& frame, const AtlasData& data, std::size_t index) {
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    const long long sourceWidth = frame.trimmed ? frame.sourceWidth : width;
    const long long sourceHeight = frame.trimmed ? frame.sourceHeight : height;
    const long long offsetX = frame.trimmed ? frame.offsetX : 0;
    const long long offsetY = frame.trimmed ? frame.offsetY : 0;
    // Halves and margins are fractions where the sizes are odd, as free-tex-packer gives them.
    const auto half = [](long long value) { return static_cast<double>(value) / 2; };
    const AtlasPivot* pivot = pivotOf(frame, data);
    json rect = {
        {"name", frame.name},
        {"index", index},
        {"frame",
         {{"x", frame.x},
          {"y", frame.y},
          {"w", width},
          {"h", height},
          {"hw", half(width)},
          {"hh", half(height)},
          {"sheetW", frame.width},
          {"sheetH", frame.height}}},
        {"rotated", frame.rotated},
        {"trimmed", frame.trimmed},
        {"spriteSourceSize", {{"x", offsetX}, {"y", offsetY}, {"w", width}, {"h", height}}},
        {"sourceSize", {{"w", sourceWidth}, {"h", sourceHeight}}},
        {"margin",
         {{"x", half(sourceWidth - width)},
          {"y", half(sourceHeight - height)},
          {"w", sourceWidth - width},
          {"h", sourceHeight - height}}},
        {"pivot", {{"x", pivot ? pivot->x : kCentre}, {"y", pivot ? pivot->y : kCentre}}},
        {"hasPivot", pivot != nullptr},
        {"borders", insetsOrFalse(frame.borders)},
        {"padding", insetsOrFalse(frame.padding)},
        {"alias", frame.aliasOf ? json(data.frames.at(*frame.aliasOf).name) : json(false)},
    };
    return rect;
}

std::string dataFileOf(const AtlasSheet& sheet, std::string_view extension) {
    return fileNameWithoutExtension(sheet.imageFileName) + std::string(extension);
}

json animationsOn(const AtlasData& data, std::size_t sheet,
                  const std::vector<std::size_t>& rectIndex) {
    json list = json::array();
    for (const AtlasAnimation& animation : data.animations) {
        if (!animationOnSheet(animation, data, sheet)) continue;
        const double duration = 1000 / animation.framesPerSecond;
        json frames = json::array();
        for (const std::size_t frame : animation.frames) {
            frames.push_back({{"name", data.frames.at(frame).name},
                              {"index", rectIndex.at(frame)},
                              {"duration", duration}});
        }
        markEnds(frames);
        list.push_back({{"name", animation.name},
                        {"framesPerSecond", animation.framesPerSecond},
                        {"frameDuration", duration},
                        {"loops", animation.loops},
                        {"frames", std::move(frames)}});
    }
    markEnds(list);
    return list;
}

}  // namespace

json templateData(const AtlasData& data, std::size_t sheet, std::string_view extension) {
    json rects = json::array();
    std::vector<std::size_t> rectIndex(data.frames.size(), 0);
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        if (data.frames[i].sheet != sheet) continue;
        rectIndex[i] = rects.size();
        rects.push_back(rectOf(data.frames[i], data, rects.size()));
    }
    markEnds(rects);

    json sheets = json::array();
    json related = json::array();
    for (std::size_t k = 0; k < data.sheets.size(); ++k) {
        const AtlasSheet& each = data.sheets[k];
        sheets.push_back({{"index", k},
                          {"imageName", each.imageFileName},
                          {"width", each.width},
                          {"height", each.height},
                          {"dataFile", dataFileOf(each, extension)},
                          {"current", k == sheet}});
        if (k != sheet) related.push_back({{"name", dataFileOf(each, extension)}});
    }
    markEnds(sheets);
    markEnds(related);

    const AtlasSheet& here = data.sheets.at(sheet);
    json config = {
        {"imageName", here.imageFileName},
        {"imageFile", here.imageFileName},
        {"imageWidth", here.width},
        {"imageHeight", here.height},
        {"scale", 1},
        {"format", "RGBA8888"},
        {"base64Export", false},
        {"base64Prefix", "data:image/png;base64,"},
        {"imageData", ""},
        {"isMultiPack", data.sheets.size() > 1},
        {"relatedMultiPacks", std::move(related)},
        {"sheetIndex", sheet},
        {"sheetCount", data.sheets.size()},
        {"premultipliedAlpha", data.premultipliedAlpha},
    };
    return {
        {"rects", std::move(rects)},
        {"config", std::move(config)},
        {"appInfo", {{"displayName", kAppName}, {"version", VORLIM_VERSION}, {"url", ""}}},
        {"sheets", std::move(sheets)},
        {"animations", animationsOn(data, sheet, rectIndex)},
    };
}

const json& templateSchema() {
    static const json schema = [] {
        AtlasData data;
        data.sheets = {{"a.png", 1, 1}, {"b.png", 1, 1}};
        AtlasFrame frame;
        frame.name = "a";
        frame.borders = AtlasInsets{};
        frame.padding = AtlasInsets{};
        data.frames.push_back(frame);
        frame.aliasOf = 0;
        data.frames.push_back(frame);
        data.animations.push_back({"a", {0, 1}});
        return templateData(data, 0, ".txt");
    }();
    return schema;
}

}  // namespace vorlim
