#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/atlas_data.h"

// What the JSON formats share: the frame object and the meta block that TexturePacker's JSON
// made the common ground of Phaser and PixiJS.
namespace vorlim::atlas_json {

// Keeps the keys in the order written, as every example of these formats shows them.
using Json = nlohmann::ordered_json;

// A name as a JSON string: ill-formed UTF-8 becomes U+FFFD, as in the XML.
Json nameValue(std::string_view name);

// "frame" (x, y and the sprite's own width and height, also when rotated: Phaser and PixiJS
// swap them back themselves), "rotated", "trimmed", "spriteSourceSize", "sourceSize" and, when
// asked for, the pivot under each key in `pivotKeys`.
void addFrameFields(Json& into, const AtlasFrame& frame, const AtlasData& data,
                    std::initializer_list<std::string_view> pivotKeys);

// The frames of one sheet as the array formats list them, each with its "filename" first.
Json frameList(const AtlasData& data, std::size_t sheet);

// "app" and "version".
Json programMeta();

// "image", "format", "size" and "scale" of one sheet; `scale` is a string in the hash and array
// formats and a number in Phaser's multi-atlas, as their readers expect.
void addSheetFields(Json& into, const AtlasSheet& sheet, bool numericScale);

// The file's text: tab-indented, one line end at the end.
std::string text(const Json& document);

}  // namespace vorlim::atlas_json
