#include "canvas/canvas_render.h"

#include "canvas/sharp_pictures.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/parallel_work.h"
#include "canvas/canvas_paint.h"
#include "canvas/dirty_region.h"

namespace vorlim {

namespace {

// Past this many changed sprites the diff costs more than it saves.
constexpr std::size_t kMaxTrackedChanges = 512;
// Rows of the picture painted as one task.
constexpr int kBandRows = 64;

// Makes `picture` canvas-sized; false when that memory cannot be had (the picture is kept).
bool fitPictureToCanvas(const Document& doc, Image& picture) {
    if (picture.width == doc.canvasWidth && picture.height == doc.canvasHeight &&
        isUsableImage(&picture)) {
        return true;
    }
    std::optional<Image> fresh = Image::create(doc.canvasWidth, doc.canvasHeight);
    if (!fresh) return false;
    picture = std::move(*fresh);
    return true;
}

// Marks the sprites whose contribution differs. Unchanged runs at both ends are matched first,
// so that an insertion or deletion only dirties what lies between them.
void addChangedSprites(const std::vector<SpriteFootprint>& before,
                       const std::vector<SpriteFootprint>& after, DirtyRegion& region) {
    const std::size_t common = std::min(before.size(), after.size());
    std::size_t head = 0;
    while (head < common && before[head].sameContribution(after[head])) ++head;
    std::size_t tail = 0;
    while (tail < common - head &&
           before[before.size() - 1 - tail].sameContribution(after[after.size() - 1 - tail])) {
        ++tail;
    }
    const std::size_t beforeEnd = before.size() - tail;
    const std::size_t afterEnd = after.size() - tail;
    std::size_t changes = 0;
    auto mark = [&](const SpriteFootprint& fp) {
        ++changes;
        region.add(fp.bounds);
    };
    if (beforeEnd - head == afterEnd - head) {
        for (std::size_t i = head; i < beforeEnd && changes <= kMaxTrackedChanges; ++i) {
            if (before[i].sameContribution(after[i])) continue;
            mark(before[i]);
            mark(after[i]);
        }
    } else {
        for (std::size_t i = head; i < beforeEnd && changes <= kMaxTrackedChanges; ++i) {
            mark(before[i]);
        }
        for (std::size_t i = head; i < afterEnd && changes <= kMaxTrackedChanges; ++i) {
            mark(after[i]);
        }
    }
    if (changes > kMaxTrackedChanges) region.addAll();
}

// The parts of `boxes` inside `visible`; the parts outside go to `later`, a few boxes at most.
std::vector<PixelRect> paintNowKeepingTheRest(const std::vector<PixelRect>& boxes,
                                              const PixelRect& visible,
                                              std::vector<PixelRect>& later) {
    std::vector<PixelRect> now;
    for (const PixelRect& box : boxes) {
        const PixelRect inside = box.intersected(visible);
        if (inside.empty()) {
            later.push_back(box);
            continue;
        }
        now.push_back(inside);
        // What lies above and below the visible rows, then left and right of it within them.
        const PixelRect pieces[] = {
            {box.left, box.top, box.width, inside.top - box.top},
            {box.left, inside.bottom(), box.width, box.bottom() - inside.bottom()},
            {box.left, inside.top, inside.left - box.left, inside.height},
            {inside.right(), inside.top, box.right() - inside.right(), inside.height},
        };
        for (const PixelRect& piece : pieces) {
            if (!piece.empty()) later.push_back(piece);
        }
    }
    if (later.size() > DirtyRegion::kMaxBoxes) {
        PixelRect all;
        for (const PixelRect& box : later) all = all.united(box);
        later.assign(1, all);
    }
    return now;
}

}  // namespace

void paintCanvas(const Document& doc, Image& picture, const PixelRect& clip) {
    const bool refitted = !(picture.width == doc.canvasWidth &&
                            picture.height == doc.canvasHeight && isUsableImage(&picture));
    if (!fitPictureToCanvas(doc, picture)) return;
    DirectDrawer thumbnails;
    paintFootprints(doc, footprintsOf(doc), picture, refitted ? boundsOf(picture) : clip,
                    thumbnails);
}

struct CanvasRenderer::State {
    Image picture;
    bool painted = false;
    std::uint8_t gridEnabled = 0;
    std::vector<SpriteFootprint> footprints;
    ScaledThumbnailCache thumbnails;
    SharpPictures* sharp = nullptr;
    std::optional<PixelRect> visible;
    // What changed outside the visible area and is not painted yet.
    std::vector<PixelRect> stale;
};

CanvasRenderer::CanvasRenderer() : state_(std::make_unique<State>()) {}
CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::setSharpPictures(SharpPictures* sharp) {
    state_->sharp = sharp;
}

void CanvasRenderer::setVisibleArea(std::optional<PixelRect> area) {
    state_->visible = area;
}

bool CanvasRenderer::hasDeferred() const {
    return !state_->stale.empty();
}

const Image& CanvasRenderer::picture() const {
    return state_->picture;
}

PixelRect CanvasRenderer::render(const Document& doc) {
    State& s = *state_;
    const bool resized = s.picture.width != doc.canvasWidth || s.picture.height != doc.canvasHeight;
    // Without memory for the picture the previous one stays shown.
    if (!fitPictureToCanvas(doc, s.picture)) return {};

    std::vector<SpriteFootprint> footprints = footprintsOf(doc);
    if (s.sharp) {
        // A sharp picture in place of the preview changes the footprint, so it is repainted.
        const PixelRect canvas = boundsOf(s.picture);
        for (std::size_t i = 0; i < footprints.size(); ++i) {
            SpriteFootprint& fp = footprints[i];
            if (fp.body != SpriteBody::Thumbnail || fp.bounds.intersected(canvas).empty()) continue;
            if (auto image = s.sharp->find(doc.elements[i].sourcePath, fp.bodyRect.width,
                                           fp.bodyRect.height, fp.thumbnail)) {
                fp.thumbnail = std::move(image);
            }
        }
    }
    DirtyRegion region(boundsOf(s.picture));
    if (!s.painted || resized || s.gridEnabled != doc.gridEnabled) {
        region.addAll();
        s.stale.clear();
    } else {
        addChangedSprites(s.footprints, footprints, region);
        for (const PixelRect& box : s.stale) region.add(box);
        s.stale.clear();
    }
    std::vector<PixelRect> boxes = region.boxes();
    if (s.visible) boxes = paintNowKeepingTheRest(boxes, *s.visible, s.stale);
    // A repaint of many new sprites (an Open, say) scales their thumbnails together first.
    std::vector<ScaledThumbnailCache::Request> scalings;
    for (const SpriteFootprint& fp : footprints) {
        if (fp.body != SpriteBody::Thumbnail) continue;
        if (std::none_of(boxes.begin(), boxes.end(), [&](const PixelRect& box) {
                return !box.intersected(fp.bounds).empty();
            })) {
            continue;
        }
        scalings.push_back({fp.thumbnail, fp.bodyRect.width, fp.bodyRect.height});
    }
    s.thumbnails.prepare(scalings);
    // Marked as just used, as drawing them one by one would have.
    for (const ScaledThumbnailCache::Request& r : scalings) {
        if (std::int64_t{r.width} * r.height <= ScaledThumbnailCache::kMaxCachedPixels) {
            s.thumbnails.scaled(r.thumbnail, r.width, r.height);
        }
    }
    // Bands of rows painted at once: each pixel's paint reads only the document.
    std::vector<PixelRect> bands;
    for (const PixelRect& box : boxes) {
        for (int top = box.top; top < box.bottom(); top += kBandRows) {
            bands.push_back({box.left, top, box.width, std::min(kBandRows, box.bottom() - top)});
        }
    }
    parallelForEach(bands.size(), [&](std::size_t i) {
        ScaledThumbnailCache::Reader thumbnails(s.thumbnails);
        paintFootprints(doc, footprints, s.picture, bands[i], thumbnails);
    });
    s.painted = true;
    s.gridEnabled = doc.gridEnabled;
    s.footprints = std::move(footprints);
    PixelRect painted;
    for (const PixelRect& box : boxes) painted = painted.united(box);
    return painted;
}

}  // namespace vorlim
