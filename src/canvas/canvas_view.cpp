#include "canvas/canvas_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vorlim {

namespace {

constexpr double kHandleReachPixels = 12;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

int saturated(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

PixelRect spanRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    const int l = saturated(left), t = saturated(top);
    return {l, t, saturated(right - l), saturated(bottom - t)};
}

// The scroll bars a view shows for a scrolled area of this size, as a scroll area decides them:
// a bar takes room from the other direction, which may then need its bar too.
ViewSpace viewLeft(int zoomedWidth, int zoomedHeight, const ViewSpace& view) {
    ViewSpace left = view;
    bool across = zoomedWidth > left.width;
    bool down = zoomedHeight > left.height;
    if (across) left.height -= view.scrollBarThickness;
    if (!down && zoomedHeight > left.height) down = true;
    if (down) left.width -= view.scrollBarThickness;
    if (!across && zoomedWidth > left.width) left.height -= view.scrollBarThickness;
    return left;
}

}  // namespace

int zoomInStep(int step) {
    return std::clamp(step + 1, 0, kZoomStepCount - 1);
}

int zoomOutStep(int step) {
    return std::clamp(step - 1, 0, kZoomStepCount - 1);
}

int zoomedLength(int canvasLength, Zoom zoom) {
    return saturated(ceilDiv(std::int64_t{canvasLength} * zoom.numerator, zoom.denominator));
}

int canvasPixelAt(int view, int scroll, Zoom zoom) {
    const std::int64_t zoomed = std::int64_t{view} + scroll;
    return saturated(floorDiv(zoomed * zoom.denominator, zoom.numerator));
}

int viewPixelOf(int canvas, int scroll, Zoom zoom) {
    const std::int64_t zoomed = ceilDiv(std::int64_t{canvas} * zoom.numerator, zoom.denominator);
    return saturated(zoomed - scroll);
}

double canvasPointAt(int view, int scroll, Zoom zoom) {
    const double zoomed = static_cast<double>(view) + scroll + 0.5;
    return zoomed * zoom.denominator / zoom.numerator;
}

int scrollKeeping(double canvasPoint, int view, Zoom zoom) {
    const double scroll = canvasPoint * zoom.numerator / zoom.denominator - view - 0.5;
    if (!std::isfinite(scroll)) return 0;
    return saturated(static_cast<std::int64_t>(
        std::clamp(std::round(scroll), double{INT_MIN}, double{INT_MAX})));
}

PixelRect zoomedRectOf(const PixelRect& canvasRect, Zoom zoom) {
    if (canvasRect.empty()) return {};
    const std::int64_t n = zoom.numerator, d = zoom.denominator;
    return spanRect(floorDiv(canvasRect.left * n, d), floorDiv(canvasRect.top * n, d),
                    ceilDiv(std::int64_t{canvasRect.right()} * n, d),
                    ceilDiv(std::int64_t{canvasRect.bottom()} * n, d));
}

PixelRect canvasRectOf(const PixelRect& zoomedRect, Zoom zoom) {
    if (zoomedRect.empty()) return {};
    const std::int64_t n = zoom.numerator, d = zoom.denominator;
    return spanRect(floorDiv(zoomedRect.left * d, n), floorDiv(zoomedRect.top * d, n),
                    ceilDiv(std::int64_t{zoomedRect.right()} * d, n),
                    ceilDiv(std::int64_t{zoomedRect.bottom()} * d, n));
}

int fitCanvasStep(int canvasWidth, int canvasHeight, int extentWidth, int extentHeight,
                  const ViewSpace& view) {
    for (int step = kZoomStepCount - 1; step > 0; --step) {
        const Zoom zoom = kZoomSteps[step];
        const ViewSpace left =
            viewLeft(zoomedLength(extentWidth, zoom), zoomedLength(extentHeight, zoom), view);
        if (zoomedLength(canvasWidth, zoom) <= left.width &&
            zoomedLength(canvasHeight, zoom) <= left.height) {
            return step;
        }
    }
    return 0;
}

double handleReach(Zoom zoom) {
    return std::max(1.0, kHandleReachPixels * zoom.denominator / zoom.numerator);
}

}  // namespace vorlim
