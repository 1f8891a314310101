#include <algorithm>
#include <climits>
#include <cstdint>

#include "image/image_ops.h"

namespace vorlim {

namespace {

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}  // namespace

PixelRect PixelRect::intersected(const PixelRect& other) const {
    if (empty() || other.empty()) return {};
    const std::int64_t l = std::max(left, other.left);
    const std::int64_t t = std::max(top, other.top);
    const std::int64_t r =
        std::min<std::int64_t>(std::int64_t{left} + width, std::int64_t{other.left} + other.width);
    const std::int64_t b =
        std::min<std::int64_t>(std::int64_t{top} + height, std::int64_t{other.top} + other.height);
    if (r <= l || b <= t) return {};
    return {static_cast<int>(l), static_cast<int>(t), clampToInt(r - l), clampToInt(b - t)};
}

PixelRect PixelRect::united(const PixelRect& other) const {
    if (other.empty()) return *this;
    if (empty()) return other;
    const std::int64_t l = std::min(left, other.left);
    const std::int64_t t = std::min(top, other.top);
    const std::int64_t r =
        std::max<std::int64_t>(std::int64_t{left} + width, std::int64_t{other.left} + other.width);
    const std::int64_t b =
        std::max<std::int64_t>(std::int64_t{top} + height, std::int64_t{other.top} + other.height);
    return {static_cast<int>(l), static_cast<int>(t), clampToInt(r - l), clampToInt(b - t)};
}

PixelRect normalizedRect(int left, int top, int width, int height) {
    std::int64_t l = left, t = top, w = width, h = height;
    if (w < 0) {
        l += w;
        w = -w;
    }
    if (h < 0) {
        t += h;
        h = -h;
    }
    // Far outside any image either way; clamping keeps the fields representable.
    return {clampToInt(l), clampToInt(t), clampToInt(w), clampToInt(h)};
}

}  // namespace vorlim
