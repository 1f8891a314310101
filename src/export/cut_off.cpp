#include "export/cut_off.h"

namespace vorlim {

std::optional<PixelRect> sheetRectOf(const SpriteElement& sprite) {
    const auto x = toDrawingPixel(sprite.x);
    const auto y = toDrawingPixel(sprite.y);
    const auto width = toDrawingPixel(sprite.width);
    const auto height = toDrawingPixel(sprite.height);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return PixelRect{*x, *y, *width, *height};
}

std::size_t countCutOffSprites(const ElementList& sprites, int width, int height) {
    std::size_t count = 0;
    for (const SpriteElement& sprite : sprites) {
        const std::optional<PixelRect> rect = sheetRectOf(sprite);
        if (!rect) continue;
        // 64-bit sums: a hostile layout may place a sprite near the int limits.
        const bool inside = rect->left >= 0 && rect->top >= 0 &&
                            std::int64_t{rect->left} + rect->width <= width &&
                            std::int64_t{rect->top} + rect->height <= height;
        if (!inside) ++count;
    }
    return count;
}

}  // namespace vorlim
