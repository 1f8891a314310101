#pragma once

#include <iterator>

#include "image/image_ops.h"

namespace vorlim {

// Screen pixels per canvas pixel as an exact ratio, so a canvas pixel always covers the same
// screen pixels wherever it lies and the mapping both ways needs no floating point.
struct Zoom {
    int numerator = 1;
    int denominator = 1;

    bool magnifies() const { return numerator > denominator; }
    bool reduces() const { return numerator < denominator; }
    friend bool operator==(const Zoom&, const Zoom&) = default;
};

// 6.25 %, 12.5 %, 25 %, 33 %, 50 %, 67 %, 100 %, 200 %, 300 %, 400 %, 800 %, 1600 %.
inline constexpr Zoom kZoomSteps[] = {{1, 16}, {1, 8}, {1, 4}, {1, 3}, {1, 2}, {2, 3},
                                      {1, 1},  {2, 1}, {3, 1}, {4, 1}, {8, 1}, {16, 1}};
inline constexpr int kZoomStepCount = static_cast<int>(std::size(kZoomSteps));
inline constexpr int kActualSizeStep = 6;

// The neighbouring step; the last step at either end stays.
int zoomInStep(int step);
int zoomOutStep(int step);

// Screen pixels that a canvas length covers at `zoom`; a partly covered pixel counts, so the
// last canvas column stays visible. Saturates instead of overflowing.
int zoomedLength(int canvasLength, Zoom zoom);

// Positions along one axis. `view` is a pixel of the scroll area's view, `scroll` how far the
// view is scrolled (screen pixels); both may be negative (a pointer outside the view).
// The canvas pixel shown at view pixel `view`.
int canvasPixelAt(int view, int scroll, Zoom zoom);
// The first view pixel showing canvas pixel `canvas`.
int viewPixelOf(int canvas, int scroll, Zoom zoom);
// The canvas position at the centre of view pixel `view`, with its fraction.
double canvasPointAt(int view, int scroll, Zoom zoom);
// The scroll position that shows canvas position `canvasPoint` at the centre of view pixel
// `view` (to the nearest screen pixel).
int scrollKeeping(double canvasPoint, int view, Zoom zoom);

// The screen pixels of the zoomed canvas showing any part of `canvasRect`, and the canvas
// pixels that any screen pixel of `zoomedRect` shows.
PixelRect zoomedRectOf(const PixelRect& canvasRect, Zoom zoom);
PixelRect canvasRectOf(const PixelRect& zoomedRect, Zoom zoom);

// The room for the zoomed canvas: the view with no scroll bar shown, and the thickness a
// scroll bar takes from it when the zoomed scroll extent needs one.
struct ViewSpace {
    int width = 0;
    int height = 0;
    int scrollBarThickness = 0;
};

// The largest step at which the whole canvas fits the view, scroll bars the extent brings
// included; the smallest step when none fits.
int fitCanvasStep(int canvasWidth, int canvasHeight, int extentWidth, int extentHeight,
                  const ViewSpace& view);

// How far, in canvas pixels, a corner handle's grab zone reaches on each side of its corner:
// 12 canvas pixels at 100 %, and 12 screen pixels at every other zoom, so small handles stay
// grabbable when reduced and a small sprite's middle still moves it when magnified. Never less
// than one canvas pixel.
double handleReach(Zoom zoom);

}  // namespace vorlim
