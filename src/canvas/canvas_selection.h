#pragma once

#include <cstddef>
#include <vector>

#include "document/editor.h"

namespace vorlim {

// Several sprites selected at once. The selected ones carry `selected`; `selectedIndex` is the
// one chosen last (-1 for none). With one selected, everything behaves as with the single
// selection; these only take over where a gesture involves several.

std::vector<int> selectedIndices(const Document& doc);
std::size_t selectedCount(const Document& doc);

// Selects exactly `indices` (out-of-range ones ignored); `primary` becomes selectedIndex when it
// is among them, else the last of them.
void selectOnly(Document& doc, const std::vector<int>& indices, int primary);

// The sprites whose rectangle meets `band` (corners in canvas pixels, either order).
std::vector<int> spritesInBand(const Document& doc, double x0, double y0, double x1, double y1);

// Refreshes after a selection change: the list, the panel (shown only for exactly one sprite;
// Delete stays enabled for several) and the canvas.
void refreshSelectionViews(Editor& editor);

// Ctrl+press on a sprite: adds it to the selection or takes it out. Nothing is dragged.
void toggleSpriteSelection(Editor& editor, int index);

// The press on a sprite that is one of several selected: they all move with the pointer.
void beginGroupMove(Editor& editor, double x, double y);
// A band from a press on empty canvas; `adding` keeps the present selection.
void beginBand(Editor& editor, double x, double y, bool adding);

// Pointer moves and the release while a group gesture runs; false when none runs.
bool groupGestureStep(Editor& editor, double x, double y);
bool endGroupGesture(Editor& editor);

// Moves every selected sprite by (dx, dy) canvas pixels; false when fewer than two are selected.
bool moveSelectedSprites(Editor& editor, int dx, int dy);

}  // namespace vorlim
