#pragma once

#include "document/editor.h"

namespace vorlim {

// The arrow keys on the canvas. Each step of a key press (its auto-repeats included) moves the
// selected sprite by (dx, dy) canvas pixels and refreshes the panel and the canvas; the first
// step also rebuilds the list, as a press on the sprite does. Nothing happens without a
// selected sprite or while a mouse drag is in progress. With several selected, all of them move
// (the list and the panel stay as they are).
void nudgeSelectedSprite(Editor& editor, int dx, int dy);

// The key's release: one undo snapshot for the whole press, if it moved anything.
void endNudge(Editor& editor);

}  // namespace vorlim
