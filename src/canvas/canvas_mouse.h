#pragma once

#include "document/editor.h"

namespace vorlim {

// Modifier held during a corner drag: the sprite keeps its centre.
struct PointerModifiers {
    bool centreAnchored = false;
};

// Pointer positions are canvas pixels; they may lie outside the canvas while the button is held.
void onCanvasLeftButtonDown(Editor& editor, int x, int y);
void onCanvasPointerMove(Editor& editor, int x, int y, PointerModifiers modifiers = {});
void onCanvasLeftButtonUp(Editor& editor, int x, int y);

}  // namespace vorlim
