#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "image/image_ops.h"

namespace vorlim {

namespace {

// Wide enough for products of two 33-bit line deltas.
__extension__ using Wide = __int128;

struct Span {
    std::int64_t left, top, right, bottom;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

Span drawableArea(const Image& target, const PixelRect& clip) {
    const PixelRect area = clip.intersected(boundsOf(target));
    return {area.left, area.top, std::int64_t{area.left} + area.width,
            std::int64_t{area.top} + area.height};
}

void fillSpan(Image& target, Span s, const Span& area, Rgba8 colour) {
    s = {std::max(s.left, area.left), std::max(s.top, area.top), std::min(s.right, area.right),
         std::min(s.bottom, area.bottom)};
    if (s.empty()) return;
    const std::uint8_t rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    for (std::int64_t y = s.top; y < s.bottom; ++y) {
        std::uint8_t* p = target.row(static_cast<int>(y)) + s.left * 4;
        for (std::int64_t x = s.left; x < s.right; ++x, p += 4) std::copy_n(rgba, 4, p);
    }
}

Span spanOf(int left, int top, int width, int height) {
    std::int64_t l = left, t = top, w = width, h = height;
    if (w < 0) {
        l += w;
        w = -w;
    }
    if (h < 0) {
        t += h;
        h = -h;
    }
    return {l, t, l + w, t + h};
}

}  // namespace

void fillImage(Image& target, Rgba8 colour) {
    fillSpan(target, {0, 0, target.width, target.height}, {0, 0, target.width, target.height},
             colour);
}

void fillRect(Image& target, int left, int top, int width, int height, Rgba8 colour,
              const PixelRect& clip) {
    fillSpan(target, spanOf(left, top, width, height), drawableArea(target, clip), colour);
}

void outlineRect(Image& target, int left, int top, int width, int height, Rgba8 colour,
                 const PixelRect& clip) {
    const Span r = spanOf(left, top, width, height);
    if (r.empty()) return;
    const Span area = drawableArea(target, clip);
    fillSpan(target, {r.left, r.top, r.right, r.top + 1}, area, colour);
    fillSpan(target, {r.left, r.bottom - 1, r.right, r.bottom}, area, colour);
    fillSpan(target, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, area, colour);
    fillSpan(target, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, area, colour);
}

void drawLine(Image& target, int x0, int y0, int x1, int y1, Rgba8 colour, const PixelRect& clip) {
    const Span area = drawableArea(target, clip);
    if (area.empty()) return;
    if (x0 == x1 || y0 == y1) {
        fillSpan(target,
                 {std::min(x0, x1), std::min(y0, y1), std::int64_t{std::max(x0, x1)} + 1,
                  std::int64_t{std::max(y0, y1)} + 1},
                 area, colour);
        return;
    }
    // Bresenham along the major axis: after i steps the minor axis has advanced
    // k(i) = ceil((2 * dMinor * i - dMajor) / (2 * dMajor)), which lets the walk start and stop
    // at the clip edges and still set exactly the pixels of the whole line.
    const bool xMajor = std::llabs(std::int64_t{x1} - x0) >= std::llabs(std::int64_t{y1} - y0);
    const std::int64_t major0 = xMajor ? x0 : y0, major1 = xMajor ? x1 : y1;
    const std::int64_t minor0 = xMajor ? y0 : x0, minor1 = xMajor ? y1 : x1;
    const std::int64_t dMajor = std::llabs(major1 - major0), dMinor = std::llabs(minor1 - minor0);
    const std::int64_t majorStep = major1 > major0 ? 1 : -1, minorStep = minor1 > minor0 ? 1 : -1;
    const std::int64_t clipLow = xMajor ? area.left : area.top;
    const std::int64_t clipHigh = (xMajor ? area.right : area.bottom) - 1;

    // Steps i in [first, last] whose major coordinate lies inside the clip.
    std::int64_t first, last;
    if (majorStep > 0) {
        first = std::max<std::int64_t>(0, clipLow - major0);
        last = std::min(dMajor, clipHigh - major0);
    } else {
        first = std::max<std::int64_t>(0, major0 - clipHigh);
        last = std::min(dMajor, major0 - clipLow);
    }
    if (first > last) return;

    const Wide twoMajor = Wide{2} * dMajor;
    const Wide numerator = Wide{2} * dMinor * first - dMajor;
    // Ceiling division that also holds for the negative numerator at step 0.
    Wide k = numerator >= 0 ? (numerator + twoMajor - 1) / twoMajor : -((-numerator) / twoMajor);
    // The error term before the step, as the incremental algorithm keeps it.
    auto err = static_cast<std::int64_t>(Wide{2} * dMinor * (first + 1) - dMajor - twoMajor * k);
    auto minorOffset = static_cast<std::int64_t>(k);

    const std::uint8_t rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    for (std::int64_t i = first; i <= last; ++i) {
        const std::int64_t major = major0 + majorStep * i;
        const std::int64_t minor = minor0 + minorStep * minorOffset;
        const std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            std::copy_n(rgba, 4, target.row(static_cast<int>(y)) + x * 4);
        }
        if (err > 0) {
            ++minorOffset;
            err -= 2 * dMajor;
        }
        err += 2 * dMinor;
    }
}

}  // namespace vorlim
