#pragma once

#include <cmath>
#include <optional>

#include "image/image.h"

namespace vorlim {

// An axis-aligned pixel rectangle: columns left .. left + width - 1, rows top .. top + height - 1.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return left + width; }   // one past the last column
    int bottom() const { return top + height; }  // one past the last row
    PixelRect intersected(const PixelRect& other) const;
    PixelRect united(const PixelRect& other) const;  // bounding box; an empty side is ignored
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A negative width or height moves the edge: (left + w, -w), likewise for top and height.
PixelRect normalizedRect(int left, int top, int width, int height);

inline PixelRect boundsOf(const Image& image) {
    return {0, 0, image.width, image.height};
}

// Where a float geometry value is drawn: the nearest whole pixel, halves to the even neighbour,
// whatever the floating-point rounding mode. None for a value that is not finite or lies beyond
// 2^29 either way: no edit makes one, and below it a position plus a size stays inside int.
inline std::optional<int> toDrawingPixel(double value) {
    constexpr double kLimit = 1 << 29;
    if (!std::isfinite(value) || std::fabs(value) > kLimit) return std::nullopt;
    const double below = std::floor(value);
    const double fraction = value - below;
    const int rounded = static_cast<int>(below);
    return fraction > 0.5 || (fraction == 0.5 && (rounded & 1) != 0) ? rounded + 1 : rounded;
}

// Every drawing call below touches only pixels inside both the target and `clip`.
void fillImage(Image& target, Rgba8 colour);
void fillRect(Image& target, int left, int top, int width, int height, Rgba8 colour,
              const PixelRect& clip);
void outlineRect(Image& target, int left, int top, int width, int height, Rgba8 colour,
                 const PixelRect& clip);
// One pixel wide, both end points included.
void drawLine(Image& target, int x0, int y0, int x1, int y1, Rgba8 colour, const PixelRect& clip);

// Separable Mitchell-Netravali (B = C = 1/3); radius 2 source pixels, widened by the shrink factor
// when shrinking. Colour is filtered premultiplied by alpha and divided back, so soft edges keep
// their colour instead of darkening toward the transparent black beside them; a pixel that reads
// only opaque pixels comes out as filtering the straight colour gives. The same size returns an
// exact copy.
// Requires width > 0 and height > 0; none when the result would be too large.
std::optional<Image> resampleMitchell(const Image& source, int width, int height);

enum class BlendRule {
    // Canvas: colour = (S * a + D * (255 - a)) / 255, the opaque surface keeps its alpha.
    Canvas,
    // Export: straight-alpha source-over (a = 0 leaves D; b = 0 copies S and a; otherwise the
    // o = 255a + (255 - a)b rule), integer arithmetic truncating.
    SourceOver,
};

// Blends `source` (already at its final size) with its top-left corner at (x, y).
void blendImage(Image& target, const Image& source, int x, int y, BlendRule rule,
                const PixelRect& clip);

// Scales `source` to width x height (resampleMitchell) and blends it at (x, y); nothing is
// drawn when width or height is 0 or less.
void drawImageScaled(Image& target, const Image& source, int x, int y, int width, int height,
                     BlendRule rule, const PixelRect& clip);

}  // namespace vorlim
