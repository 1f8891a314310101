#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/atlas_data.h"

namespace vorlim {

class DataTemplate;

// One file of a format that writes several: its path is the data file's base path (the first
// sheet's PNG path without its extension) followed by `suffix` (".css", "/hero.tres").
struct AtlasFilePart {
    std::string suffix;
    std::string text;
};

// One atlas data format: what the command line calls it, where its text goes and what it can say.
// Formats only make text; the export writes it.
struct AtlasFormat {
    std::string_view name;       // as --format spells it
    std::string_view extension;  // of the data file, with its dot
    // One data file per sheet, named like the sheet's PNG, or one file listing every sheet.
    bool filePerSheet = true;
    // The way a rotated frame lies in the sheet as this format's readers turn it back.
    RotationDirection rotation = RotationDirection::Clockwise;
    // Whether its readers draw a turned frame turned back. Phaser 3, the one reader of the JSON
    // array and the multi-atlas, parses "rotated" but draws such a frame mirrored and stretched.
    bool canRotate = true;
    // Why not, for the message that refuses --rotate: "is read by Phaser 3, which ...".
    std::string_view whyNoRotation{};
    bool canPivot = false;
    // A name the format's readers would cut, split or mistake for a field is refused, not mangled:
    // a game looks its sprites up by name. Null when every name can be written.
    bool (*holdsName)(std::string_view name) = nullptr;
    // The same for the sheets' image names, where the format writes them as they are.
    bool (*holdsImageName)(std::string_view name) = nullptr;
    // Whether it writes the atlas's animations: only then must it hold their names.
    bool writesAnimations = false;
    // What a name must be, for the message that refuses one: "it must not be empty, ...".
    std::string_view nameRule{};
    // Its names are XML text: a character XML cannot hold is written as U+FFFD, which a build
    // warns of.
    bool namesInXml = false;
    // The text of the data file for `sheet` (ignored by a format that lists every sheet).
    std::string (*text)(const AtlasData& data, std::size_t sheet) = nullptr;
    // Instead of `text`, for a format that writes several files for all sheets (filePerSheet
    // false); then the data file's path is that of the first part.
    std::vector<AtlasFilePart> (*files)(const AtlasData& data) = nullptr;
    // Each sheet's file lists only the animations whose frames all lie on that sheet.
    bool animationsPerSheet = false;
    // Its paths start from the game project's folder, which --godot-root names.
    bool needsRootFolder = false;
    // One data file serves every scale variant: the sheets form an image set.
    bool imageSet = false;
    // Instead of both, for a format of the user's own (template_format.h).
    const DataTemplate* dataTemplate = nullptr;
};

// Every format, the default (the TextureAtlas XML) first.
std::span<const AtlasFormat> atlasFormats();

// Null when no format has that name.
const AtlasFormat* findAtlasFormat(std::string_view name);

// The writers behind the table; pure functions of the data.
std::string jsonHashText(const AtlasData& data, std::size_t sheet);
std::string jsonArrayText(const AtlasData& data, std::size_t sheet);
std::string phaser3Text(const AtlasData& data, std::size_t sheet);
std::string libgdxText(const AtlasData& data, std::size_t sheet);
bool libgdxHoldsName(std::string_view name);
std::string cocos2dText(const AtlasData& data, std::size_t sheet);
bool cocos2dHoldsName(std::string_view name);
std::string unityText(const AtlasData& data, std::size_t sheet);
bool unityHoldsName(std::string_view name);
std::vector<AtlasFilePart> godotFiles(const AtlasData& data);
bool godotHoldsName(std::string_view name);
std::vector<AtlasFilePart> cssFiles(const AtlasData& data);
bool cssHoldsName(std::string_view name);

}  // namespace vorlim
