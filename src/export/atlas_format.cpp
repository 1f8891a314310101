#include "export/atlas_format.h"

#include <array>

#include "export/atlas_export.h"

namespace vorlim {

namespace {

// Until the packer's Starling writer lands: the plain TextureAtlas lines, as textureAtlasXml.
std::string starlingText(const AtlasData& data, std::size_t sheet) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml +=
        "<TextureAtlas imagePath=\"" + xmlEscape(data.sheets.at(sheet).imageFileName) + "\">\r\n";
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        xml += "  <SubTexture name=\"" + xmlEscape(frame.name) + "\" x=\"" +
               std::to_string(frame.x) + "\" y=\"" + std::to_string(frame.y) + "\" width=\"" +
               std::to_string(frame.width) + "\" height=\"" + std::to_string(frame.height) +
               "\"/>\r\n";
    }
    xml += "</TextureAtlas>\r\n";
    return xml;
}

constexpr std::array kFormats{
    AtlasFormat{.name = "starling",
                .extension = ".xml",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = false,
                .holdsName = nullptr,
                .text = starlingText},
    AtlasFormat{.name = "json-hash",
                .extension = ".json",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .text = jsonHashText},
    AtlasFormat{.name = "json-array",
                .extension = ".json",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .text = jsonArrayText},
    AtlasFormat{.name = "phaser3",
                .extension = ".json",
                .filePerSheet = false,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .text = phaser3Text},
    AtlasFormat{.name = "libgdx",
                .extension = ".atlas",
                .filePerSheet = false,
                .rotation = RotationDirection::CounterClockwise,
                .canPivot = false,
                .holdsName = libgdxHoldsName,
                .text = libgdxText},
};

}  // namespace

std::span<const AtlasFormat> atlasFormats() {
    return kFormats;
}

const AtlasFormat* findAtlasFormat(std::string_view name) {
    for (const AtlasFormat& format : kFormats) {
        if (format.name == name) return &format;
    }
    return nullptr;
}

}  // namespace vorlim
