#include "canvas/sprite_footprint.h"

#include <optional>

#include "canvas/slice_marks.h"

namespace vorlim {

namespace {

PixelRect handleBox(int left, int top) {
    return {left, top, kHandleSide, kHandleSide};
}

// The guides lie on the sprite's body; the mark may lie anywhere.
void addSliceMarks(const Document& doc, const SpriteElement& element, SpriteFootprint& fp) {
    if (const auto mark = pivotMarkOf(element)) {
        const auto x = toDrawingPixel(mark->x);
        const auto y = toDrawingPixel(mark->y);
        if (x && y) {
            fp.hasPivot = true;
            fp.pivotX = *x;
            fp.pivotY = *y;
            fp.bounds = fp.bounds.united(
                {*x - kPivotArm, *y - kPivotArm, 2 * kPivotArm + 1, 2 * kPivotArm + 1});
        }
    }
    if (const auto guides = guideLinesOf(doc, element)) {
        const std::optional<int> lines[] = {
            toDrawingPixel(guides->left), toDrawingPixel(guides->right),
            toDrawingPixel(guides->top), toDrawingPixel(guides->bottom)};
        if (lines[0] && lines[1] && lines[2] && lines[3]) {
            fp.hasGuides = true;
            fp.guideX[0] = *lines[0];
            fp.guideX[1] = *lines[1];
            fp.guideY[0] = *lines[2];
            fp.guideY[1] = *lines[3];
            const DrawRect& r = fp.bodyRect;
            PixelRect lineBounds = normalizedRect(r.left, r.top, r.width, r.height);
            for (const int x : fp.guideX) lineBounds = lineBounds.united({x, r.top, 1, 1});
            for (const int y : fp.guideY) lineBounds = lineBounds.united({r.left, y, 1, 1});
            fp.bounds = fp.bounds.united(lineBounds);
        }
    }
}

}  // namespace

bool isUsableImage(const Image* image) {
    return image != nullptr && image->width > 0 && image->height > 0 &&
           image->pixels.size() ==
               static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4;
}

bool SpriteFootprint::sameContribution(const SpriteFootprint& other) const {
    if (body != other.body || selected != other.selected) return false;
    if (body == SpriteBody::Undrawable) return true;
    if (thumbnail != other.thumbnail || markedMissing != other.markedMissing) return false;
    if (!(bodyRect == other.bodyRect)) return false;
    if (!selected) return true;
    if (hasPivot != other.hasPivot || hasGuides != other.hasGuides) return false;
    if (hasPivot && (pivotX != other.pivotX || pivotY != other.pivotY)) return false;
    if (hasGuides && (guideX[0] != other.guideX[0] || guideX[1] != other.guideX[1] ||
                      guideY[0] != other.guideY[0] || guideY[1] != other.guideY[1])) {
        return false;
    }
    return frame == other.frame && handleLeft[0] == other.handleLeft[0] &&
           handleLeft[1] == other.handleLeft[1] && handleTop[0] == other.handleTop[0] &&
           handleTop[1] == other.handleTop[1];
}

SpriteFootprint footprintOf(const Document& doc, const SpriteElement& element) {
    const double x = element.x;
    const double y = element.y;
    const double w = element.width;
    const double h = element.height;
    const std::optional<int> values[] = {
        toDrawingPixel(x),         toDrawingPixel(y),     toDrawingPixel(w),
        toDrawingPixel(h),         toDrawingPixel(x - 1), toDrawingPixel(y - 1),
        toDrawingPixel(w + 2),     toDrawingPixel(h + 2), toDrawingPixel(x - 4),
        toDrawingPixel(x + w - 4), toDrawingPixel(y - 4), toDrawingPixel(y + h - 4),
    };
    SpriteFootprint fp;
    for (const std::optional<int>& v : values) {
        if (!v) return fp;
    }
    fp.bodyRect = {*values[0], *values[1], *values[2], *values[3]};

    const auto entry = doc.imageCache.find(element.sourcePath);
    if (entry == doc.imageCache.end()) {
        fp.body = SpriteBody::Placeholder;
        fp.markedMissing = doc.markMissing != 0;
        const DrawRect& r = fp.bodyRect;
        fp.bounds = normalizedRect(r.left, r.top, r.width, r.height);
    } else if (isUsableImage(entry->second.thumbnail.get())) {
        fp.body = SpriteBody::Thumbnail;
        fp.thumbnail = entry->second.thumbnail;
        const DrawRect& r = fp.bodyRect;
        if (r.width > 0 && r.height > 0) fp.bounds = {r.left, r.top, r.width, r.height};
    } else {
        fp.body = SpriteBody::None;
    }

    fp.selected = element.selected != 0;
    if (fp.selected) {
        fp.frame = {*values[4], *values[5], *values[6], *values[7]};
        fp.handleLeft[0] = *values[8];
        fp.handleLeft[1] = *values[9];
        fp.handleTop[0] = *values[10];
        fp.handleTop[1] = *values[11];
        fp.bounds = fp.bounds.united(
            normalizedRect(fp.frame.left, fp.frame.top, fp.frame.width, fp.frame.height));
        for (int left : fp.handleLeft) {
            for (int top : fp.handleTop) fp.bounds = fp.bounds.united(handleBox(left, top));
        }
        addSliceMarks(doc, element, fp);
    }
    return fp;
}

std::vector<SpriteFootprint> footprintsOf(const Document& doc) {
    std::vector<SpriteFootprint> result;
    result.reserve(doc.elements.size());
    for (const SpriteElement& e : doc.elements) result.push_back(footprintOf(doc, e));
    return result;
}

}  // namespace vorlim
