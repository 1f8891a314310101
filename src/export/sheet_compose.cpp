#include "export/sheet_compose.h"

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "document/imaging/image_ops.h"
#include "document/imaging/resample_region.h"

namespace vorlim {

namespace {

// A sprite whose visible part is larger than this is drawn in row bands on every thread, so
// that one huge sprite does not hold up the sheet; smaller ones are scaled ahead, one per task.
constexpr std::int64_t kBandedPixels = 512 * 512;
constexpr int kBandRows = 64;

bool oneWorkerThread() {
    return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) == 1;
}

// Where the sprite lands in the sheet; none when it has no drawable size.
std::optional<PixelRect> drawingRect(const SpriteElement& sprite) {
    const auto x = toDrawingPixel(sprite.x);
    const auto y = toDrawingPixel(sprite.y);
    const auto width = toDrawingPixel(sprite.width);
    const auto height = toDrawingPixel(sprite.height);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return PixelRect{*x, *y, *width, *height};
}

std::int64_t pixelCount(const PixelRect& r) {
    return std::int64_t{r.width} * r.height;
}

// Calls `draw(clip)` for disjoint row bands covering `area`, on every thread. Each call writes
// only inside its clip, so the bands may run in any order.
template <typename Draw>
void inRowBands(const PixelRect& area, const Draw& draw) {
    if (oneWorkerThread() || pixelCount(area) <= kBandedPixels) {
        draw(area);
        return;
    }
    const int bands = (area.height + kBandRows - 1) / kBandRows;
    tbb::parallel_for(0, bands, [&](int band) {
        const int top = area.top + band * kBandRows;
        draw(PixelRect{area.left, top, area.width, std::min(kBandRows, area.bottom() - top)});
    });
}

}  // namespace

bool composeSprites(Image& canvas, const ElementList& sprites, const ComposeHooks& hooks) {
    const PixelRect bounds = boundsOf(canvas);
    std::vector<std::string> paths;
    paths.reserve(sprites.size());
    for (const SpriteElement& sprite : sprites) paths.push_back(sprite.sourcePath);

    SpriteSourceSteps steps;
    steps.decode = hooks.decode;
    // Scales the visible part of a small sprite ahead of the in-order drawing.
    steps.prepare = [&](std::size_t index, const Image& source) -> std::optional<SpritePiece> {
        const std::optional<PixelRect> rect = drawingRect(sprites[index]);
        if (!rect || (rect->width == source.width && rect->height == source.height)) {
            return std::nullopt;
        }
        const PixelRect area = rect->intersected(bounds);
        if (area.empty() || pixelCount(area) > kBandedPixels) return std::nullopt;
        const PixelRect part{area.left - rect->left, area.top - rect->top, area.width, area.height};
        std::optional<Image> scaled =
            resampleMitchellRegion(source, rect->width, rect->height, part);
        if (!scaled) return std::nullopt;
        return SpritePiece{std::move(*scaled), area.left, area.top};
    };
    steps.draw = [&](std::size_t index, const Image* source, std::optional<SpritePiece>& piece) {
        if (piece) {
            blendImage(canvas, piece->image, piece->left, piece->top, BlendRule::SourceOver,
                       bounds);
        } else if (const std::optional<PixelRect> rect = drawingRect(sprites[index]);
                   source && rect) {
            inRowBands(rect->intersected(bounds), [&](const PixelRect& clip) {
                drawImageScaled(canvas, *source, rect->left, rect->top, rect->width, rect->height,
                                BlendRule::SourceOver, clip);
            });
        }
        if (hooks.spriteDone) hooks.spriteDone(index, source != nullptr);
        if (hooks.progress) hooks.progress->step();
    };
    return forEachSpriteSource(paths, steps, hooks.progress);
}

}  // namespace vorlim
