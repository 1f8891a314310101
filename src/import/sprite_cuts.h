#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "export/atlas_data.h"
#include "image/image.h"

namespace vorlim {

// The largest side of a sprite cut out of an atlas: a source size the file gives beyond it is
// refused before any picture is made.
inline constexpr long long kLargestCutSide = 16384;

// Whether `name` can be a file below a folder: no part between '/' empty, "." or "..", begins
// or ends with a blank, or holds a control character or any of \ : * ? " < > |.
bool nameMakesFile(std::string_view name);

// The file a sprite is written to: its name, with ".png" unless it ends in it (free-tex-packer's
// names keep their file's extension, which is replaced).
std::string cutFileName(std::string_view name);

// The file below the output folder of each frame of `data` (sheets of the sizes given, in
// order); aliases each under their own name. Refused, naming the sprite, when a frame lies
// outside its sheet, its source is too large, its name cannot be a file or two names make one
// file.
std::variant<std::vector<std::string>, std::string> cutFiles(const AtlasData& data,
                                                             std::span<const Image> sheets);

// The sprite of `frame` as it was before it was packed: turned back upright and, when trimmed,
// at its source size with transparent margins. None when memory is short. The frame must have
// passed cutFiles.
std::optional<Image> cutSprite(const AtlasFrame& frame, RotationDirection rotation,
                               const Image& sheet);

}  // namespace vorlim
