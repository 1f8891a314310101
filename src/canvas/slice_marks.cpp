#include "canvas/slice_marks.h"

#include <algorithm>
#include <cmath>

namespace vorlim {

namespace {

bool finite(const SpriteElement& e) {
    return std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.width) &&
           std::isfinite(e.height);
}

long long roundedSide(float side) {
    return std::max(0LL, std::llround(static_cast<double>(side)));
}

// Canvas pixels per picture pixel along each axis; none for a picture of no size.
std::optional<CanvasPoint> scaleOf(const Document& doc, const SpriteElement& e) {
    const PictureSize size = pictureSizeOf(doc, e);
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    return CanvasPoint{double{e.width} / static_cast<double>(size.width),
                       double{e.height} / static_cast<double>(size.height)};
}

long long clampedPixel(double value, long long lowest, long long highest) {
    if (highest < lowest) return lowest;
    const double rounded = std::round(value);
    if (!(rounded >= static_cast<double>(lowest))) return lowest;
    if (rounded > static_cast<double>(highest)) return highest;
    return static_cast<long long>(rounded);
}

}  // namespace

PictureSize pictureSizeOf(const Document& doc, const SpriteElement& element) {
    if (const auto entry = doc.imageCache.find(element.sourcePath); entry != doc.imageCache.end()) {
        return {entry->second.width, entry->second.height};
    }
    return {roundedSide(element.width), roundedSide(element.height)};
}

std::optional<CanvasPoint> pivotMarkOf(const SpriteElement& element) {
    if (!element.pivot || !finite(element)) return std::nullopt;
    const CanvasPoint mark{double{element.x} + element.pivot->x * double{element.width},
                           double{element.y} + element.pivot->y * double{element.height}};
    if (!std::isfinite(mark.x) || !std::isfinite(mark.y)) return std::nullopt;
    return mark;
}

std::optional<GuideLines> guideLinesOf(const Document& doc, const SpriteElement& element) {
    if (!element.borders || !finite(element)) return std::nullopt;
    const auto scale = scaleOf(doc, element);
    if (!scale) return std::nullopt;
    const AtlasInsets& b = *element.borders;
    const double left = element.x, top = element.y;
    return GuideLines{left + static_cast<double>(b.left) * scale->x,
                      left + double{element.width} - static_cast<double>(b.right) * scale->x,
                      top + static_cast<double>(b.top) * scale->y,
                      top + double{element.height} - static_cast<double>(b.bottom) * scale->y};
}

double sliceReach(Zoom zoom) {
    return std::max(1.0, handleReach(zoom) / 3);
}

SliceHandle sliceHandleAt(const Document& doc, const SpriteElement& element, double mx, double my,
                          double reach) {
    if (const auto mark = pivotMarkOf(element)) {
        if (std::abs(mx - mark->x) <= reach && std::abs(my - mark->y) <= reach) {
            return SliceHandle::Pivot;
        }
    }
    const auto guides = guideLinesOf(doc, element);
    if (!guides) return SliceHandle::None;
    const double left = element.x, top = element.y;
    const bool across = left <= mx && mx <= left + double{element.width};
    const bool down = top <= my && my <= top + double{element.height};
    SliceHandle nearest = SliceHandle::None;
    double best = reach;
    const auto consider = [&](SliceHandle handle, double distance, bool along) {
        // Ties go to the guide named first, so that guides on one line still part.
        if (along && distance <= best && (nearest == SliceHandle::None || distance < best)) {
            nearest = handle;
            best = distance;
        }
    };
    consider(SliceHandle::Left, std::abs(mx - guides->left), down);
    consider(SliceHandle::Right, std::abs(mx - guides->right), down);
    consider(SliceHandle::Top, std::abs(my - guides->top), across);
    consider(SliceHandle::Bottom, std::abs(my - guides->bottom), across);
    return nearest;
}

void dragSliceHandle(const Document& doc, SpriteElement& element, SliceHandle handle, double mx,
                     double my) {
    if (!finite(element)) return;
    const double left = element.x, top = element.y;
    const double width = element.width, height = element.height;
    if (handle == SliceHandle::Pivot) {
        if (width == 0 || height == 0) return;
        const auto thousandths = [](double fraction) { return std::round(fraction * 1000) / 1000; };
        element.pivot =
            AtlasPivot{thousandths((mx - left) / width), thousandths((my - top) / height)};
        return;
    }
    if (!element.borders || handle == SliceHandle::None) return;
    const auto scale = scaleOf(doc, element);
    if (!scale || scale->x <= 0 || scale->y <= 0) return;
    const PictureSize size = pictureSizeOf(doc, element);
    AtlasInsets& b = *element.borders;
    switch (handle) {
        case SliceHandle::Left:
            b.left = clampedPixel((mx - left) / scale->x, 0, size.width - b.right);
            break;
        case SliceHandle::Right:
            b.right = clampedPixel((left + width - mx) / scale->x, 0, size.width - b.left);
            break;
        case SliceHandle::Top:
            b.top = clampedPixel((my - top) / scale->y, 0, size.height - b.bottom);
            break;
        case SliceHandle::Bottom:
            b.bottom = clampedPixel((top + height - my) / scale->y, 0, size.height - b.top);
            break;
        default:
            break;
    }
}

}  // namespace vorlim
