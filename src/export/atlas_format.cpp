#include "export/atlas_format.h"

#include <array>

#include "export/atlas_starling_xml.h"

namespace vorlim {

namespace {

constexpr std::array kFormats{
    AtlasFormat{.name = "starling",
                .extension = ".xml",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .text = starlingXml},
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
                .canRotate = false,
                .canPivot = true,
                .holdsName = nullptr,
                .text = jsonArrayText},
    AtlasFormat{.name = "phaser3",
                .extension = ".json",
                .filePerSheet = false,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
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
