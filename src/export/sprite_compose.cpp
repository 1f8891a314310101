#include "export/sprite_compose.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "base/parallel_work.h"
#include "base/worker_threads.h"
#include "export/cut_off.h"
#include "image/image_ops.h"
#include "image/resample_region.h"

namespace vorlim {

namespace {

// A sprite whose visible part is at most this large is scaled ahead, one sprite per task;
// larger ones are scaled band by band while they are blended.
constexpr std::int64_t kPiecePixels = 512 * 512;
// Sprites are blended in batches of at most this many, or of this many bytes of pictures.
constexpr std::size_t kBatchSprites = 512;
constexpr std::size_t kBatchBytes = std::size_t{64} << 20;
constexpr int kBandRows = 32;

std::int64_t pixelCount(const PixelRect& r) {
    return std::int64_t{r.width} * r.height;
}

struct QueuedSprite {
    PixelRect rect;
    std::shared_ptr<const Image> source;  // drawn from where there is no piece
    std::optional<SpritePiece> piece;
};

// Sprites waiting to be blended, in drawing order. Each row band of the sheet takes them in that
// order, so every pixel sees the same blends in the same order as when they are drawn one by
// one; the bands write disjoint rows and run on every thread.
class BlendBatch {
  public:
    explicit BlendBatch(Image& canvas) : canvas_(canvas) {}

    void add(QueuedSprite sprite) {
        bytes_ += sprite.piece ? sprite.piece->image.pixels.size() : sprite.source->pixels.size();
        sprites_.push_back(std::move(sprite));
        if (sprites_.size() >= kBatchSprites || bytes_ >= kBatchBytes) blend();
    }

    void blend() {
        const PixelRect bounds = boundsOf(canvas_);
        if (workerThreads() == 1) {
            blendInto(bounds);
        } else {
            const auto bands =
                static_cast<std::size_t>((bounds.height + kBandRows - 1) / kBandRows);
            parallelForEach(bands, [&](std::size_t band) {
                const int top = static_cast<int>(band) * kBandRows;
                blendInto({0, top, bounds.width, std::min(kBandRows, bounds.height - top)});
            });
        }
        sprites_.clear();
        bytes_ = 0;
    }

  private:
    void blendInto(const PixelRect& clip) {
        for (const QueuedSprite& sprite : sprites_) {
            if (sprite.piece) {
                blendImage(canvas_, sprite.piece->image, sprite.piece->left, sprite.piece->top,
                           BlendRule::SourceOver, clip);
            } else {
                // The same size is blended as it is; otherwise only the part in the clip is
                // resampled, which equals that part of the whole scaled sprite.
                drawImageScaled(canvas_, *sprite.source, sprite.rect.left, sprite.rect.top,
                                sprite.rect.width, sprite.rect.height, BlendRule::SourceOver, clip);
            }
        }
    }

    Image& canvas_;
    std::vector<QueuedSprite> sprites_;
    std::size_t bytes_ = 0;
};

}  // namespace

bool composeSprites(Image& canvas, const ElementList& sprites, const ComposeHooks& hooks) {
    const PixelRect bounds = boundsOf(canvas);
    std::vector<std::string> paths;
    paths.reserve(sprites.size());
    for (const SpriteElement& sprite : sprites) paths.push_back(sprite.sourcePath);
    BlendBatch batch(canvas);

    SpriteSourceSteps steps;
    steps.decode = hooks.decode;
    steps.prepare = [&](std::size_t index, const Image& source) -> std::optional<SpritePiece> {
        const std::optional<PixelRect> rect = sheetRectOf(sprites[index]);
        if (!rect || (rect->width == source.width && rect->height == source.height)) {
            return std::nullopt;
        }
        const PixelRect area = rect->intersected(bounds);
        if (area.empty() || pixelCount(area) > kPiecePixels) return std::nullopt;
        const PixelRect part{area.left - rect->left, area.top - rect->top, area.width, area.height};
        std::optional<Image> scaled =
            resampleMitchellRegion(source, rect->width, rect->height, part);
        if (!scaled) return std::nullopt;
        return SpritePiece{std::move(*scaled), area.left, area.top};
    };
    steps.draw = [&](std::size_t index, const std::shared_ptr<const Image>& source,
                     std::optional<SpritePiece>& piece) {
        const std::optional<PixelRect> rect = sheetRectOf(sprites[index]);
        if (source && rect && !rect->intersected(bounds).empty()) {
            batch.add({*rect, piece ? nullptr : source, std::move(piece)});
        }
        if (hooks.spriteDone) hooks.spriteDone(index, source != nullptr);
        if (hooks.progress) hooks.progress->step();
    };
    if (!forEachSpriteSource(paths, steps, hooks.progress)) return false;
    batch.blend();
    return true;
}

}  // namespace vorlim
