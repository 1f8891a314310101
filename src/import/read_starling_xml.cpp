#include <pugixml.hpp>

#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/reader_values.h"

namespace vorlim {

namespace {

struct Attribute {
    const char* name;
    long long* into;
};

// Each present attribute as a whole number; what is wrong, naming the sprite.
std::string readWhole(const pugi::xml_node& node, const std::string& what,
                      std::initializer_list<Attribute> attributes, bool required) {
    for (const Attribute& a : attributes) {
        const pugi::xml_attribute attribute = node.attribute(a.name);
        if (!attribute) {
            if (required) return what + " has no " + a.name;
            continue;
        }
        const auto value = reader_values::coordinate(attribute.value());
        if (!value) {
            return what + " has " + a.name + " " + vorlim::quoted(attribute.value()) +
                   ", not a whole number of pixels in range";
        }
        *a.into = *value;
    }
    return {};
}

// TexturePacker's generic XML, as free-tex-packer writes it: <sprite n x y w h oX oY oW oH r>,
// w and h the upright size, r="y" turned clockwise.
std::string addGenericSprite(const pugi::xml_node& node, AtlasData& data) {
    AtlasFrame frame;
    frame.name = node.attribute("n").value();
    const std::string what = "the sprite " + vorlim::quoted(frame.name);
    long long width = 0, height = 0;
    if (std::string fault = readWhole(
            node, what, {{"x", &frame.x}, {"y", &frame.y}, {"w", &width}, {"h", &height}}, true);
        !fault.empty()) {
        return fault;
    }
    frame.rotated = std::string_view(node.attribute("r").value()) == "y";
    frame.width = frame.rotated ? height : width;
    frame.height = frame.rotated ? width : height;
    frame.sourceWidth = width;
    frame.sourceHeight = height;
    if (node.attribute("oW") || node.attribute("oH")) {
        if (std::string fault = readWhole(node, what,
                                          {{"oX", &frame.offsetX},
                                           {"oY", &frame.offsetY},
                                           {"oW", &frame.sourceWidth},
                                           {"oH", &frame.sourceHeight}},
                                          true);
            !fault.empty()) {
            return fault;
        }
        frame.trimmed = true;
    }
    if (std::string fault = reader_values::frameFault(frame); !fault.empty()) return fault;
    data.frames.push_back(std::move(frame));
    return {};
}

}  // namespace

std::variant<AtlasData, std::string> parseStarlingXml(std::string_view text) {
    pugi::xml_document document;
    // No DOCTYPE is read, so no entity of the file's own is ever expanded.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return "it is not well-formed XML (" + std::string(parsed.description()) + " at byte " +
               std::to_string(parsed.offset) + ")";
    }
    const pugi::xml_node atlas = document.child("TextureAtlas");
    if (!atlas) return std::string("it has no TextureAtlas element");
    AtlasData data;
    AtlasSheet sheet;
    sheet.imageFileName = atlas.attribute("imagePath").value();
    if (std::string fault = readWhole(atlas, "the TextureAtlas",
                                      {{"width", &sheet.width}, {"height", &sheet.height}}, false);
        !fault.empty()) {
        return fault;
    }
    data.sheets.push_back(std::move(sheet));
    for (const pugi::xml_node node : atlas.children("sprite")) {
        if (auto fault = addGenericSprite(node, data); !fault.empty()) return fault;
    }
    for (const pugi::xml_node node : atlas.children("SubTexture")) {
        AtlasFrame frame;
        frame.name = node.attribute("name").value();
        const std::string what = "the sprite " + vorlim::quoted(frame.name);
        if (std::string fault = readWhole(node, what,
                                          {{"x", &frame.x},
                                           {"y", &frame.y},
                                           {"width", &frame.width},
                                           {"height", &frame.height}},
                                          true);
            !fault.empty()) {
            return fault;
        }
        frame.rotated = node.attribute("rotated").as_bool();
        frame.sourceWidth = frame.rotated ? frame.height : frame.width;
        frame.sourceHeight = frame.rotated ? frame.width : frame.height;
        if (node.attribute("frameWidth") || node.attribute("frameHeight")) {
            long long frameX = 0, frameY = 0;
            if (std::string fault = readWhole(node, what,
                                              {{"frameX", &frameX},
                                               {"frameY", &frameY},
                                               {"frameWidth", &frame.sourceWidth},
                                               {"frameHeight", &frame.sourceHeight}},
                                              false);
                !fault.empty()) {
                return fault;
            }
            frame.trimmed = true;
            frame.offsetX = -frameX;
            frame.offsetY = -frameY;
        }
        if (node.attribute("pivotX") && node.attribute("pivotY")) {
            const auto x = reader_values::fraction(node.attribute("pivotX").value());
            const auto y = reader_values::fraction(node.attribute("pivotY").value());
            // In pixels of the untrimmed sprite; kept as fractions of it.
            if (x && y && untrimmedWidth(frame) > 0 && untrimmedHeight(frame) > 0) {
                frame.pivot = AtlasPivot{*x / static_cast<double>(untrimmedWidth(frame)),
                                         *y / static_cast<double>(untrimmedHeight(frame))};
            }
        }
        if (std::string fault = reader_values::frameFault(frame); !fault.empty()) return fault;
        data.frames.push_back(std::move(frame));
    }
    return data;
}

}  // namespace vorlim
