#include "canvas/dirty_region.h"

namespace vorlim {

namespace {

std::int64_t areaOf(const PixelRect& r) {
    return r.empty() ? 0 : std::int64_t{r.width} * std::int64_t{r.height};
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return !a.intersected(b).empty();
}

}  // namespace

void DirtyRegion::add(const PixelRect& box) {
    if (whole_) return;
    PixelRect merged = box.intersected(picture_);
    if (merged.empty()) return;
    // Keep the boxes disjoint so that no pixel is painted twice.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
            if (overlaps(*it, merged)) {
                merged = merged.united(*it);
                boxes_.erase(it);
                grew = true;
                break;
            }
        }
    }
    boxes_.push_back(merged);
    if (boxes_.size() > kMaxBoxes) {
        const PixelRect all = bounds();
        boxes_.assign(1, all);
    }
}

bool DirtyRegion::coversAll() const {
    if (whole_) return true;
    std::int64_t area = 0;
    for (const PixelRect& b : boxes_) area += areaOf(b);
    // Past half the picture, one sweep over everything is cheaper than many clipped ones.
    return area * 2 >= areaOf(picture_);
}

std::vector<PixelRect> DirtyRegion::boxes() const {
    if (coversAll()) return {picture_};
    return boxes_;
}

PixelRect DirtyRegion::bounds() const {
    if (whole_) return picture_;
    PixelRect all;
    for (const PixelRect& b : boxes_) all = all.united(b);
    return all;
}

}  // namespace vorlim
