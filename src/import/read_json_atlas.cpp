#include "import/atlas_format_readers.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/quoted_text.h"
#include "import/reader_values.h"

namespace vorlim {

namespace {

// Ordered: sprites and animations keep the order the file gives them.
using json = nlohmann::ordered_json;

struct Fault {
    std::string message;
};

// `object[key]` as a whole number within bounds; `what` names it in the message.
long long whole(const json& object, std::string_view key, const std::string& what) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        throw Fault{what + " has no number " + std::string(key)};
    }
    const double value = found->get<double>();
    if (!std::isfinite(value) || value != std::trunc(value) ||
        std::fabs(value) > static_cast<double>(kLargestAtlasCoordinate)) {
        throw Fault{what + " has " + std::string(key) + " " + found->dump() +
                    ", not a whole number of pixels in range"};
    }
    return static_cast<long long>(value);
}

bool flag(const json& object, std::string_view key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

const json& member(const json& object, std::string_view key, const std::string& what) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object()) {
        throw Fault{what + " has no object " + std::string(key)};
    }
    return *found;
}

AtlasFrame frameOf(const std::string& name, const json& entry, std::size_t sheet) {
    const std::string what = "the sprite " + vorlim::quoted(name);
    if (!entry.is_object()) throw Fault{what + " is not an object"};
    AtlasFrame frame;
    frame.name = name;
    frame.sheet = sheet;
    const json& region = member(entry, "frame", what);
    frame.x = whole(region, "x", what);
    frame.y = whole(region, "y", what);
    // "frame" holds the sprite's upright size; turned, it lies the other way in the sheet.
    const long long w = whole(region, "w", what);
    const long long h = whole(region, "h", what);
    frame.rotated = flag(entry, "rotated");
    frame.width = frame.rotated ? h : w;
    frame.height = frame.rotated ? w : h;
    frame.sourceWidth = w;
    frame.sourceHeight = h;
    if (flag(entry, "trimmed") && entry.contains("spriteSourceSize") &&
        entry.contains("sourceSize")) {
        const json& part = member(entry, "spriteSourceSize", what);
        const json& source = member(entry, "sourceSize", what);
        frame.offsetX = whole(part, "x", what);
        frame.offsetY = whole(part, "y", what);
        frame.sourceWidth = whole(source, "w", what);
        frame.sourceHeight = whole(source, "h", what);
        frame.trimmed = true;
    }
    if (const auto pivot = entry.find("pivot"); pivot != entry.end() && pivot->is_object()) {
        const auto x = pivot->find("x");
        const auto y = pivot->find("y");
        if (x != pivot->end() && y != pivot->end() && x->is_number() && y->is_number() &&
            std::isfinite(x->get<double>()) && std::isfinite(y->get<double>())) {
            frame.pivot = AtlasPivot{x->get<double>(), y->get<double>()};
        }
    }
    // PixiJS's 9-slice borders, from the untrimmed sprite's edges.
    if (const auto borders = entry.find("borders");
        borders != entry.end() && borders->is_object()) {
        AtlasInsets insets;
        insets.left = whole(*borders, "left", what);
        insets.top = whole(*borders, "top", what);
        insets.right = whole(*borders, "right", what);
        insets.bottom = whole(*borders, "bottom", what);
        if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0) {
            throw Fault{what + " has negative borders"};
        }
        frame.borders = insets;
    }
    if (std::string fault = reader_values::frameFault(frame); !fault.empty()) throw Fault{fault};
    return frame;
}

// The hash's "animations" (PixiJS: each name to its frames' names) with the frame rate and
// looping that "meta" gives Phaser's animation manager; a name of no frame is left out.
void addAnimations(const json& root, AtlasData& data) {
    const auto animations = root.find("animations");
    if (animations == root.end() || !animations->is_object()) return;
    const json* settings = nullptr;
    if (const auto meta = root.find("meta"); meta != root.end() && meta->is_object()) {
        if (const auto found = meta->find("animations");
            found != meta->end() && found->is_object()) {
            settings = &*found;
        }
    }
    for (const auto& [name, frames] : animations->items()) {
        if (!frames.is_array()) continue;
        AtlasAnimation animation;
        animation.name = name;
        for (const json& frameName : frames) {
            if (!frameName.is_string()) continue;
            for (std::size_t i = 0; i < data.frames.size(); ++i) {
                if (data.frames[i].name == frameName.get_ref<const std::string&>()) {
                    animation.frames.push_back(i);
                    break;
                }
            }
        }
        if (settings) {
            const auto own = settings->find(name);
            if (own != settings->end() && own->is_object()) {
                const auto rate = own->find("frameRate");
                if (rate != own->end() && rate->is_number() && rate->get<double>() > 0 &&
                    rate->get<double>() <= 1000) {
                    animation.framesPerSecond = rate->get<double>();
                }
                const auto repeat = own->find("repeat");
                if (repeat != own->end() && repeat->is_number()) {
                    animation.loops = repeat->get<double>() < 0;
                }
            }
        }
        data.animations.push_back(std::move(animation));
    }
}

AtlasSheet sheetOf(const json& meta) {
    AtlasSheet sheet;
    if (!meta.is_object()) return sheet;
    if (const auto image = meta.find("image"); image != meta.end() && image->is_string()) {
        sheet.imageFileName = image->get<std::string>();
    }
    if (const auto size = meta.find("size"); size != meta.end() && size->is_object()) {
        sheet.width = whole(*size, "w", "the sheet's size");
        sheet.height = whole(*size, "h", "the sheet's size");
        if (sheet.width < 0 || sheet.height < 0) throw Fault{"the sheet's size is negative"};
    }
    return sheet;
}

// A hash of frames by name, or a list of them each with its "filename".
void addFrames(const json& frames, std::size_t sheet, AtlasData& data) {
    if (frames.is_object()) {
        for (const auto& [name, entry] : frames.items()) {
            data.frames.push_back(frameOf(name, entry, sheet));
        }
        return;
    }
    if (!frames.is_array()) throw Fault{"\"frames\" is neither an object nor a list"};
    for (const json& entry : frames) {
        const auto name = entry.is_object() ? entry.find("filename") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string()) {
            throw Fault{"a frame of the list has no \"filename\""};
        }
        data.frames.push_back(frameOf(name->get<std::string>(), entry, sheet));
    }
}

}  // namespace

std::variant<AtlasData, std::string> parseJsonAtlas(std::string_view text) {
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return std::string("it is not well-formed JSON");
    if (!root.is_object()) return std::string("it is not a JSON object");
    AtlasData data;
    try {
        if (const auto textures = root.find("textures"); textures != root.end()) {
            // Phaser 3's multi-atlas: every sheet with its frames.
            if (!textures->is_array()) return std::string("\"textures\" is not a list");
            for (const json& texture : *textures) {
                if (!texture.is_object()) return std::string("a texture is not an object");
                data.sheets.push_back(sheetOf(texture));
                const auto frames = texture.find("frames");
                if (frames == texture.end()) return std::string("a texture has no \"frames\"");
                addFrames(*frames, data.sheets.size() - 1, data);
            }
            return data;
        }
        const auto frames = root.find("frames");
        if (frames == root.end()) return std::string("it has no \"frames\"");
        const auto meta = root.find("meta");
        data.sheets.push_back(meta == root.end() ? AtlasSheet{} : sheetOf(*meta));
        addFrames(*frames, 0, data);
        addAnimations(root, data);
    } catch (const Fault& fault) {
        return fault.message;
    }
    return data;
}

}  // namespace vorlim
