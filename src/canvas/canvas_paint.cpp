#include "canvas/canvas_paint.h"

#include "canvas/canvas_render.h"

namespace vorlim {

namespace {

constexpr int kGridStep = 16;

void paintGrid(Image& picture, const PixelRect& clip) {
    const int w = picture.width;
    const int h = picture.height;
    // Lines run up to and including x = w and y = h; those last ones fall outside the picture.
    for (int x = 0; x <= w; x += kGridStep) {
        if (x >= clip.left && x < clip.right()) drawLine(picture, x, 0, x, h, kGridColour, clip);
    }
    for (int y = 0; y <= h; y += kGridStep) {
        if (y >= clip.top && y < clip.bottom()) drawLine(picture, 0, y, w, y, kGridColour, clip);
    }
}

// Guides run across the sprite's body; the pivot mark is drawn over them.
void paintSliceMarks(const SpriteFootprint& fp, Image& picture, const PixelRect& clip) {
    if (fp.hasGuides) {
        const DrawRect& r = fp.bodyRect;
        const PixelRect body = normalizedRect(r.left, r.top, r.width, r.height);
        if (!body.empty()) {
            for (const int x : fp.guideX) {
                drawLine(picture, x, body.top, x, body.bottom() - 1, kGuideColour, clip);
            }
            for (const int y : fp.guideY) {
                drawLine(picture, body.left, y, body.right() - 1, y, kGuideColour, clip);
            }
        }
    }
    if (fp.hasPivot) {
        const int x = fp.pivotX, y = fp.pivotY;
        drawLine(picture, x - kPivotArm, y, x + kPivotArm, y, kPivotColour, clip);
        drawLine(picture, x, y - kPivotArm, x, y + kPivotArm, kPivotColour, clip);
        outlineRect(picture, x - 3, y - 3, 7, 7, kPivotColour, clip);
    }
}

// A cross from corner to corner of the grey box.
void paintMissingMark(const DrawRect& r, Image& picture, const PixelRect& clip) {
    const PixelRect box = normalizedRect(r.left, r.top, r.width, r.height);
    if (box.empty()) return;
    const int right = box.right() - 1;
    const int bottom = box.bottom() - 1;
    drawLine(picture, box.left, box.top, right, bottom, kMissingMarkColour, clip);
    drawLine(picture, box.left, bottom, right, box.top, kMissingMarkColour, clip);
}

void paintSprite(const SpriteFootprint& fp, Image& picture, const PixelRect& clip,
                 ThumbnailDrawer& thumbnails) {
    const DrawRect& r = fp.bodyRect;
    switch (fp.body) {
        case SpriteBody::Undrawable:
            return;
        case SpriteBody::None:
            break;
        case SpriteBody::Placeholder:
            fillRect(picture, r.left, r.top, r.width, r.height, kPlaceholderBody, clip);
            outlineRect(picture, r.left, r.top, r.width, r.height, kPlaceholderBorder, clip);
            if (fp.markedMissing) paintMissingMark(r, picture, clip);
            break;
        case SpriteBody::Thumbnail:
            if (r.width > 0 && r.height > 0) {
                thumbnails.draw(picture, fp.thumbnail, r.left, r.top, r.width, r.height, clip);
            }
            break;
    }
    if (!fp.selected) return;
    const DrawRect& f = fp.frame;
    outlineRect(picture, f.left, f.top, f.width, f.height, kSelectionColour, clip);
    // Order: top-left, top-right, bottom-left, bottom-right.
    for (int top : fp.handleTop) {
        for (int left : fp.handleLeft) {
            fillRect(picture, left, top, kHandleSide, kHandleSide, kSelectionColour, clip);
        }
    }
    paintSliceMarks(fp, picture, clip);
}

}  // namespace

void paintFootprints(const Document& doc, const std::vector<SpriteFootprint>& footprints,
                     Image& picture, const PixelRect& clip, ThumbnailDrawer& thumbnails) {
    const PixelRect area = clip.intersected(boundsOf(picture));
    if (area.empty()) return;
    fillRect(picture, 0, 0, picture.width, picture.height, kCanvasBackground, area);
    if (doc.gridEnabled == 1) paintGrid(picture, area);
    for (const SpriteFootprint& fp : footprints) {
        // A sprite outside the area cannot change a pixel in it.
        if (fp.bounds.intersected(area).empty()) continue;
        paintSprite(fp, picture, area, thumbnails);
    }
}

}  // namespace vorlim
