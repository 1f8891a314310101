#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "export/atlas_data.h"

namespace vorlim {

// Atlas data files read back, in every format we write and as other packers write the same
// formats: the TextureAtlas XML (Starling), the JSON hash and array, Phaser 3's multi-atlas,
// libGDX's and Spine's .atlas, Cocos2d-x's property list and Unity's .tpsheet. The text is someone
// else's: every number is checked before it is used, nothing is allocated from a count the file
// gives, and what cannot be read is refused in one line that names the sprite or the line.

// The most a coordinate or a size may be; anything larger is refused, not wrapped.
inline constexpr long long kLargestAtlasCoordinate = 1 << 20;

// The largest data file read.
inline constexpr std::size_t kLargestAtlasFileBytes = std::size_t{64} << 20;

// The format a data file is in, from its text (and its name's extension where the text could be
// two); a sheet's image name, as the file gives it, is in each AtlasSheet. Sheets of unknown
// size are 0 by 0.
std::variant<AtlasData, std::string> parseAtlasText(std::string_view text,
                                                    std::string_view fileName);

// The file read and parsed (a folder: Godot's resources in it); the reason when it cannot be.
std::variant<AtlasData, std::string> readAtlasFile(const std::string& path);

// Why `frame` does not lie inside `sheet` (of known size), as "the sprite 'a' at 10,0 16x16
// lies outside its sheet of 20x20"; empty when it does or the sheet's size is unknown.
std::string frameOutside(const AtlasFrame& frame, const AtlasSheet& sheet);

// The first frame that does not lie inside its sheet (of known size), as "the sprite 'a' at
// 10,0 16x16 lies outside its sheet of 20x20"; empty when all do.
std::string frameOutsideSheet(const AtlasData& data);

}  // namespace vorlim
