#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/reader_values.h"

namespace vorlim {

namespace {

// The value of `key` in a property list's <dict>; null when it has none.
pugi::xml_node valueOf(const pugi::xml_node& dict, const char* key) {
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        if (std::strcmp(node.name(), "key") == 0 && std::strcmp(node.child_value(), key) == 0) {
            return node.next_sibling();
        }
    }
    return {};
}

// "{a,b}" or "{{a,b},{c,d}}" as numbers, each a whole or a half pixel; none otherwise.
std::optional<std::vector<double>> numbersIn(std::string_view text, std::size_t count) {
    std::vector<double> values;
    std::string digits;
    const auto flush = [&] {
        if (digits.empty()) return true;
        const auto value = reader_values::fraction(digits);
        digits.clear();
        if (!value || std::fabs(*value) > static_cast<double>(kLargestAtlasCoordinate) ||
            *value * 2 != std::trunc(*value * 2)) {
            return false;
        }
        values.push_back(*value);
        return true;
    };
    for (const char c : text) {
        if (c == '{' || c == '}' || c == ',') {
            if (!flush()) return std::nullopt;
        } else if (c != ' ') {
            digits += c;
        }
    }
    if (!flush() || values.size() != count) return std::nullopt;
    return values;
}

struct Fault {
    std::string message;
};

std::vector<double> numbers(const pugi::xml_node& dict, const char* key, std::size_t count,
                            const std::string& what) {
    const pugi::xml_node value = valueOf(dict, key);
    auto found = value ? numbersIn(value.child_value(), count) : std::nullopt;
    if (!found) {
        throw Fault{what + " has no " + key + " of " + std::to_string(count) +
                    " whole numbers of pixels in range"};
    }
    return *found;
}

long long whole(double value, const std::string& what) {
    if (value != std::trunc(value)) throw Fault{what + " is placed at half a pixel"};
    return static_cast<long long>(value);
}

bool isTrue(const pugi::xml_node& dict, const char* key) {
    const pugi::xml_node value = valueOf(dict, key);
    return value && std::strcmp(value.name(), "true") == 0;
}

AtlasFrame frameOf(const std::string& name, const pugi::xml_node& dict, int format) {
    const std::string what = "the sprite " + vorlim::quoted(name);
    AtlasFrame frame;
    frame.name = name;
    std::vector<double> rect, offset, source;
    if (format == 3) {
        rect = numbers(dict, "textureRect", 4, what);
        const std::vector<double> size = numbers(dict, "spriteSize", 2, what);
        rect[2] = size[0];
        rect[3] = size[1];
        offset = numbers(dict, "spriteOffset", 2, what);
        source = numbers(dict, "spriteSourceSize", 2, what);
        frame.rotated = isTrue(dict, "textureRotated");
    } else {
        rect = numbers(dict, "frame", 4, what);
        offset = numbers(dict, "offset", 2, what);
        source = numbers(dict, "sourceSize", 2, what);
        frame.rotated = isTrue(dict, "rotated");
    }
    frame.x = whole(rect[0], what);
    frame.y = whole(rect[1], what);
    const long long width = whole(rect[2], what);
    const long long height = whole(rect[3], what);
    frame.width = frame.rotated ? height : width;
    frame.height = frame.rotated ? width : height;
    frame.sourceWidth = whole(source[0], what);
    frame.sourceHeight = whole(source[1], what);
    // The offset runs from the source's centre to the region's, y up.
    const double left = offset[0] + static_cast<double>(frame.sourceWidth - width) / 2;
    const double top = static_cast<double>(frame.sourceHeight - height) / 2 - offset[1];
    frame.offsetX = whole(left, what);
    frame.offsetY = whole(top, what);
    frame.trimmed = frame.sourceWidth != width || frame.sourceHeight != height ||
                    frame.offsetX != 0 || frame.offsetY != 0;
    if (!frame.trimmed) frame.offsetX = frame.offsetY = 0;
    if (std::string fault = reader_values::frameFault(frame); !fault.empty()) throw Fault{fault};
    return frame;
}

}  // namespace

std::variant<AtlasData, std::string> parseCocos2dPlist(std::string_view text) {
    pugi::xml_document document;
    // No DOCTYPE is read, so no entity of the file's own is ever expanded.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return "it is not a well-formed property list (" + std::string(parsed.description()) +
               " at byte " + std::to_string(parsed.offset) + ")";
    }
    const pugi::xml_node root = document.child("plist").child("dict");
    const pugi::xml_node metadata = valueOf(root, "metadata");
    const pugi::xml_node frames = valueOf(root, "frames");
    if (!metadata || !frames) return std::string("it has no frames and metadata");
    const std::string_view format = valueOf(metadata, "format").child_value();
    if (format != "2" && format != "3") {
        return "it is of format " + vorlim::quoted(format) + ", not 2 or 3";
    }
    AtlasData data;
    try {
        AtlasSheet sheet;
        sheet.imageFileName = valueOf(metadata, "textureFileName").child_value();
        const std::vector<double> size = numbers(metadata, "size", 2, "the sheet");
        sheet.width = whole(size[0], "the sheet");
        sheet.height = whole(size[1], "the sheet");
        data.sheets.push_back(std::move(sheet));
        data.premultipliedAlpha = isTrue(metadata, "premultiplyAlpha");
        for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
            const pugi::xml_node dict = key.next_sibling();
            if (std::strcmp(dict.name(), "dict") != 0) {
                return "the sprite " + vorlim::quoted(key.child_value()) + " is not a dict";
            }
            const AtlasFrame frame = frameOf(key.child_value(), dict, format == "3" ? 3 : 2);
            data.frames.push_back(frame);
            const pugi::xml_node aliases = valueOf(dict, "aliases");
            for (const pugi::xml_node alias : aliases.children("string")) {
                AtlasFrame copy = frame;
                copy.name = alias.child_value();
                copy.aliasOf = data.frames.size() - 1;
                data.frames.push_back(std::move(copy));
            }
        }
    } catch (const Fault& fault) {
        return fault.message;
    }
    return data;
}

}  // namespace vorlim
