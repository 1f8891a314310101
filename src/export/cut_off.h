#pragma once

#include <cstddef>
#include <optional>

#include "document/document.h"
#include "image/image_ops.h"

namespace vorlim {

// Where the sprite lands in the sheet: its nearest whole pixels. None when it has no drawable
// size.
std::optional<PixelRect> sheetRectOf(const SpriteElement& sprite);

// How many sprites reach past an edge of the width x height sheet, so that the sheet cuts them
// off (wholly outside counts too). Sprites with no drawable size are never cut.
std::size_t countCutOffSprites(const ElementList& sprites, int width, int height);

}  // namespace vorlim
