#pragma once

#include <cstddef>
#include <functional>

#include "base/long_work.h"
#include "document/document.h"
#include "document/sprite_sources.h"

namespace vorlim {

struct ComposeHooks {
    // After each sprite, in sprite order: its index and whether its image decoded.
    std::function<void(std::size_t index, bool decoded)> spriteDone;
    // Reads one file; loadImageFile when empty.
    ImageDecoder decode;
    // One step per sprite; a cancel stops the drawing. May be null.
    WorkProgress* progress = nullptr;
};

// Draws the sprites, first to last, onto `canvas`: each at its nearest whole pixels, scaled with
// the Mitchell filter unless it keeps its natural size, blended source-over, clipped to the
// canvas. Sprites whose file does not decode are skipped. Decoding and scaling run on every
// worker thread, and the blending in row bands of the canvas; the pixels equal those of drawing
// the sprites one by one. False when a cancel stopped it (the canvas then holds only some of
// the sprites).
bool composeSprites(Image& canvas, const ElementList& sprites, const ComposeHooks& hooks);

}  // namespace vorlim
