#pragma once

#include "canvas/canvas_view.h"
#include "document/editor.h"

namespace vorlim {

// Modifier held during a corner drag: the sprite keeps its centre.
struct PointerModifiers {
    bool centreAnchored = false;
};

// Pointer positions are canvas pixels; they may lie outside the canvas while the button is held.
// `zoom` is the zoom the canvas is shown at; it sets how far the handles' grab zones reach.
void onCanvasLeftButtonDown(Editor& editor, int x, int y, Zoom zoom = {});
void onCanvasPointerMove(Editor& editor, int x, int y, PointerModifiers modifiers = {});
void onCanvasLeftButtonUp(Editor& editor, int x, int y);

}  // namespace vorlim
