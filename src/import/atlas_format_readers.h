#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "export/atlas_data.h"

namespace vorlim {

// TexturePacker's JSON hash and array (Phaser, PixiJS) and Phaser 3's multi-atlas ("textures").
std::variant<AtlasData, std::string> parseJsonAtlas(std::string_view text);

// The TextureAtlas XML of Sparrow and Starling.
std::variant<AtlasData, std::string> parseStarlingXml(std::string_view text);

// libGDX's and Spine's .atlas, old (xy and size) and new (bounds) alike.
std::variant<AtlasData, std::string> parseLibgdxAtlas(std::string_view text);

// Cocos2d-x's property list, of format 3 (ours) or 2 (free-tex-packer's).
std::variant<AtlasData, std::string> parseCocos2dPlist(std::string_view text);

// Unity's .tpsheet, as the TexturePacker Importer reads it: regions alone, rows from the bottom.
std::variant<AtlasData, std::string> parseUnityTpsheet(std::string_view text);

// One Godot 4 resource's text: an AtlasTexture's sheet (its res:// path, without "res://") and
// its region and margin as the frame `name`; none for a resource of another type.
struct GodotResource {
    std::string texture;
    AtlasFrame frame;  // its sheet not yet known
};
std::variant<std::optional<GodotResource>, std::string> parseGodotResource(std::string_view text,
                                                                           std::string name);

// Godot 4's AtlasTexture resources in a folder, one per sprite named by its path below it; the
// sheets' res:// paths are taken from the Godot project above (project.godot) or else from the
// folder the resources' folder is in.
std::variant<AtlasData, std::string> readGodotFolder(const std::string& folder);

}  // namespace vorlim
