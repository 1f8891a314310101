#pragma once

#include <optional>

#include "canvas/canvas_view.h"
#include "document/document.h"
#include "document/editor.h"

namespace vorlim {

// The pivot mark and the four 9-slice guides of a sprite on the canvas, and dragging them.
// Borders count in the pixels of the sprite's picture (its natural size), which the sprite may
// show larger or smaller; a sprite whose file is not in ImageCache counts its own size.

struct CanvasPoint {
    double x = 0;
    double y = 0;
};

// The guides' positions in canvas pixels: two vertical lines, two horizontal ones.
struct GuideLines {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// The size in pixels that the sprite's borders count in: its picture's, or its own rounded.
PictureSize pictureSizeOf(const Document& doc, const SpriteElement& element);

// None when the sprite has no pivot (or borders), or its geometry is not finite.
std::optional<CanvasPoint> pivotMarkOf(const SpriteElement& element);
std::optional<GuideLines> guideLinesOf(const Document& doc, const SpriteElement& element);

// How far a press may lie from the pivot mark or a guide and still take it: a third of a corner
// handle's reach, so that a small sprite's middle still moves it.
double sliceReach(Zoom zoom);

// What of the sprite lies under the pointer: the pivot mark first, then the nearest guide within
// `reach` (a guide only between the sprite's top and bottom, or left and right); None otherwise.
SliceHandle sliceHandleAt(const Document& doc, const SpriteElement& element, double mx, double my,
                          double reach);

// Moves `handle` to the pointer. The pivot takes the pointer's place as fractions of the sprite,
// to a thousandth; a guide takes the nearest pixel line of the picture, kept within it and never
// past the opposite guide. A sprite of no width or height, or without borders for a guide,
// does not change.
void dragSliceHandle(const Document& doc, SpriteElement& element, SliceHandle handle, double mx,
                     double my);

}  // namespace vorlim
