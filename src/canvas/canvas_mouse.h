#pragma once

#include "canvas/canvas_view.h"
#include "document/editor.h"

namespace vorlim {

// Modifier held during a corner drag: the sprite keeps its centre.
struct PointerModifiers {
    bool centreAnchored = false;
    // Held at the press (Ctrl+click): the sprite joins or leaves the selection, and a band on
    // empty canvas adds to it.
    bool addToSelection = false;
};

// Pointer positions are canvas pixels; they may lie outside the canvas while the button is held.
// `zoom` is the zoom the canvas is shown at; it sets how far the handles' grab zones reach.
// With several sprites selected, a press on one of them moves them all; a Ctrl+press on empty
// canvas starts a rubber band that adds what it touches (see canvas_selection.h). A plain drag
// on empty canvas only clears the selection, as it always did. A press on the pivot mark or a
// 9-slice guide of a sprite selected alone drags that instead (see slice_marks.h); a corner's grab
// zone takes precedence over a guide, and the release records the edit.
void onCanvasLeftButtonDown(Editor& editor, int x, int y, Zoom zoom = {},
                            PointerModifiers modifiers = {});
void onCanvasPointerMove(Editor& editor, int x, int y, PointerModifiers modifiers = {});
void onCanvasLeftButtonUp(Editor& editor, int x, int y);

}  // namespace vorlim
