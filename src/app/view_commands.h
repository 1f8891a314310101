#pragma once

#include "app/app_context.h"

namespace vorlim {

// View > Zoom In, Zoom Out and Actual Size: the canvas point at the centre of the view stays.
void zoomIn(AppContext& app);
void zoomOut(AppContext& app);
void zoomToActualSize(AppContext& app);

// View > Fit Canvas: the largest step that shows the whole canvas, scrolled to its top-left.
void fitCanvas(AppContext& app);

// Ctrl+wheel and pinch: one step in or out; the canvas point under the pointer at view pixel
// (viewX, viewY) stays under it.
void zoomAtPointer(AppContext& app, bool in, int viewX, int viewY);

// View > Full-Resolution Sprites: on, sprites are drawn from their source files (made in the
// background, the preview shown meanwhile); off, from their previews. Kept between runs.
void setFullResolution(AppContext& app, bool on);
// At start: as it was left in the last run.
void restoreFullResolution(AppContext& app);
// A Background event: the sharp pictures made meanwhile are drawn.
void showFinishedSharpPictures(AppContext& app);

// View > Mark Missing Files: a cross over the grey box of each sprite whose image is missing;
// off at start, where the box is plain.
void toggleMissingMarks(AppContext& app);

// Scrolls the canvas so that sprite `index` is in the middle of the view, unless all of it is in
// view already.
void scrollToSprite(AppContext& app, int index);

}  // namespace vorlim
