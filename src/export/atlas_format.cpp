#include "export/atlas_format.h"

#include <array>

#include "export/atlas_starling_xml.h"

namespace vorlim {

namespace {

constexpr std::string_view kPhaserRotation =
    "is read by Phaser 3, which does not draw turned frames";
constexpr std::string_view kLineNameRule =
    "it must not be empty, begin or end with a blank, or hold ':' or a line end";

constexpr std::array kFormats{
    AtlasFormat{.name = "starling",
                .extension = ".xml",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .namesInXml = true,
                .text = starlingXml},
    AtlasFormat{.name = "json-hash",
                .extension = ".json",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = true,
                .holdsName = nullptr,
                .writesAnimations = true,
                .text = jsonHashText,
                .animationsPerSheet = true},
    AtlasFormat{.name = "json-array",
                .extension = ".json",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
                .whyNoRotation = kPhaserRotation,
                .canPivot = true,
                .holdsName = nullptr,
                .writesAnimations = true,
                .text = jsonArrayText,
                .animationsPerSheet = true},
    AtlasFormat{.name = "phaser3",
                .extension = ".json",
                .filePerSheet = false,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
                .whyNoRotation = kPhaserRotation,
                .canPivot = true,
                .holdsName = nullptr,
                .writesAnimations = true,
                .text = phaser3Text},
    AtlasFormat{.name = "libgdx",
                .extension = ".atlas",
                .filePerSheet = false,
                .rotation = RotationDirection::CounterClockwise,
                .canPivot = false,
                .holdsName = libgdxHoldsName,
                .holdsImageName = libgdxHoldsName,
                .writesAnimations = true,
                .nameRule = kLineNameRule,
                .text = libgdxText},
    AtlasFormat{.name = "cocos2d",
                .extension = ".plist",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canPivot = false,
                .holdsName = cocos2dHoldsName,
                .nameRule = "it must not hold a control character other than a tab or a line end",
                .text = cocos2dText},
    AtlasFormat{.name = "godot",
                .extension = "",
                .filePerSheet = false,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
                .whyNoRotation = "writes Godot's AtlasTexture, which cannot be turned",
                .canPivot = false,
                .holdsName = godotHoldsName,
                .writesAnimations = true,
                .nameRule = "each name is a file: no part of it between '/' may be empty, '.' or "
                            "'..', begin or end with a blank, or hold a control character or "
                            "any of : \\ ? * \" | % < >",
                .files = godotFiles,
                .needsRootFolder = true},
    AtlasFormat{.name = "unity",
                .extension = ".tpsheet",
                .filePerSheet = true,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
                .whyNoRotation = "is read by Unity's sprite importer, which does not turn sprites",
                .canPivot = true,
                .holdsName = unityHoldsName,
                .holdsImageName = unityHoldsName,
                .nameRule = "it must not be empty, begin or end with a blank, or hold a line end",
                .text = unityText},
    AtlasFormat{.name = "css",
                .extension = ".css",
                .filePerSheet = false,
                .rotation = RotationDirection::Clockwise,
                .canRotate = false,
                .whyNoRotation = "draws sprites as CSS backgrounds, which cannot be turned",
                .canPivot = false,
                .holdsName = cssHoldsName,
                .nameRule = "it is a class name: it must not be empty or hold a blank",
                .files = cssFiles,
                .imageSet = true},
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
