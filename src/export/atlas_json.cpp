#include "export/atlas_json.h"

#include "document/utf8_text.h"

namespace vorlim::atlas_json {

namespace {

constexpr std::string_view kAppName = "Vorlim Spritesheet Generator";

Json rect(long long x, long long y, long long w, long long h) {
    return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

Json size(long long w, long long h) {
    return Json{{"w", w}, {"h", h}};
}

}  // namespace

Json nameValue(std::string_view name) {
    return sanitizeUtf8(name);
}

void addFrameFields(Json& fields, const AtlasFrame& frame, const AtlasData& data,
                    std::initializer_list<std::string_view> pivotKeys) {
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    fields["frame"] = rect(frame.x, frame.y, width, height);
    fields["rotated"] = frame.rotated;
    fields["trimmed"] = frame.trimmed;
    if (frame.trimmed) {
        fields["spriteSourceSize"] = rect(frame.offsetX, frame.offsetY, width, height);
        fields["sourceSize"] = size(frame.sourceWidth, frame.sourceHeight);
    } else {
        fields["spriteSourceSize"] = rect(0, 0, width, height);
        fields["sourceSize"] = size(width, height);
    }
    if (data.pivot) {
        for (const std::string_view key : pivotKeys) {
            fields[std::string(key)] = Json{{"x", data.pivot->x}, {"y", data.pivot->y}};
        }
    }
}

Json frameList(const AtlasData& data, std::size_t sheet) {
    Json frames = Json::array();
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        Json entry = Json{{"filename", nameValue(frame.name)}};
        addFrameFields(entry, frame, data, {"pivot"});
        frames.push_back(std::move(entry));
    }
    return frames;
}

Json programMeta() {
    return Json{{"app", kAppName}, {"version", VORLIM_VERSION}};
}

void addSheetFields(Json& into, const AtlasSheet& sheet, bool numericScale) {
    into["image"] = nameValue(sheet.imageFileName);
    into["format"] = "RGBA8888";
    into["size"] = size(sheet.width, sheet.height);
    if (numericScale) {
        into["scale"] = 1;
    } else {
        into["scale"] = "1";
    }
}

std::string text(const Json& document) {
    // Every string is well-formed by now; replacing rather than throwing keeps it that way.
    std::string out = document.dump(1, '\t', false, Json::error_handler_t::replace);
    out += '\n';
    return out;
}

}  // namespace vorlim::atlas_json
