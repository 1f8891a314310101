#include <algorithm>
#include <cstdint>

#include "image/image_ops.h"
#include "image/resample_region.h"

namespace vorlim {

namespace {

void blendCanvasPixel(const std::uint8_t* s, std::uint8_t* d) {
    const unsigned a = s[3];
    if (a == 0) return;
    if (a == 255) {  // the rule gives S exactly; most sprite pixels are opaque
        std::copy_n(s, 3, d);
        return;
    }
    for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255u - a)) / 255u);
    }
}

void blendSourceOverPixel(const std::uint8_t* s, std::uint8_t* d) {
    const unsigned a = s[3];
    const unsigned b = d[3];
    if (a == 0) return;
    if (b == 0 || a == 255) {
        std::copy_n(s, 4, d);
        return;
    }
    const unsigned o = 255u * a + (255u - a) * b;
    for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<std::uint8_t>((255u * a * s[c] + (255u - a) * b * d[c]) / o);
    }
    d[3] = static_cast<std::uint8_t>(o / 255u);
}

template <void (*blendPixel)(const std::uint8_t*, std::uint8_t*)>
void blendRows(Image& target, const Image& source, int x, int y, const PixelRect& area) {
    const auto count = static_cast<std::size_t>(area.width);
    for (int row = area.top; row < area.bottom(); ++row) {
        const std::uint8_t* s = source.row(row - y) + static_cast<std::size_t>(area.left - x) * 4;
        std::uint8_t* d = target.row(row) + static_cast<std::size_t>(area.left) * 4;
        for (std::size_t i = 0; i < count; ++i, s += 4, d += 4) blendPixel(s, d);
    }
}

// The target pixels that a width x height picture placed at (x, y) may change.
PixelRect visibleArea(const Image& target, int x, int y, std::int64_t width, std::int64_t height,
                      const PixelRect& clip) {
    const PixelRect area = clip.intersected(boundsOf(target));
    if (area.empty()) return {};
    const std::int64_t l = std::max<std::int64_t>(x, area.left);
    const std::int64_t t = std::max<std::int64_t>(y, area.top);
    const std::int64_t r = std::min<std::int64_t>(x + width, area.right());
    const std::int64_t b = std::min<std::int64_t>(y + height, area.bottom());
    if (r <= l || b <= t) return {};
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
            static_cast<int>(b - t)};
}

}  // namespace

void blendImage(Image& target, const Image& source, int x, int y, BlendRule rule,
                const PixelRect& clip) {
    const PixelRect area = visibleArea(target, x, y, source.width, source.height, clip);
    if (area.empty()) return;
    if (rule == BlendRule::Canvas) {
        blendRows<blendCanvasPixel>(target, source, x, y, area);
    } else {
        blendRows<blendSourceOverPixel>(target, source, x, y, area);
    }
}

void drawImageScaled(Image& target, const Image& source, int x, int y, int width, int height,
                     BlendRule rule, const PixelRect& clip) {
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return;
    if (width == source.width && height == source.height) {
        blendImage(target, source, x, y, rule, clip);
        return;
    }
    const PixelRect area = visibleArea(target, x, y, width, height, clip);
    if (area.empty()) return;
    // Only the part that shows is resampled; it equals that part of the whole scaled image.
    const PixelRect part{static_cast<int>(std::int64_t{area.left} - x),
                         static_cast<int>(std::int64_t{area.top} - y), area.width, area.height};
    const std::optional<Image> scaled = resampleMitchellRegion(source, width, height, part);
    if (!scaled) return;
    blendImage(target, *scaled, area.left, area.top, rule, area);
}

}  // namespace vorlim
