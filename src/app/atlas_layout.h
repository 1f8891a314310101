#pragma once

#include <optional>
#include <string>

#include "document/editor.h"
#include "project/project.h"

namespace vorlim {

// The Layout button with the atlas settings: the plain rows when they ask for nothing else,
// otherwise rows or MaxRects with the padding and border on the canvas, or with automatic size
// on the smallest canvas that holds the sheet found. Only positions change (and the canvas
// size); one snapshot is recorded. Why nothing moved, when the sprites do not fit.
std::optional<std::string> arrangeWithSettings(Editor& editor, const AtlasSettings& settings);

}  // namespace vorlim
