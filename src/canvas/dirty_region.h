#pragma once

#include <cstdint>
#include <vector>

#include "image/image_ops.h"

namespace vorlim {

// The parts of the picture to repaint: a few disjoint boxes, collapsed to their bounding box
// when they get too many, or to the whole picture when they cover much of it.
class DirtyRegion {
  public:
    static constexpr std::size_t kMaxBoxes = 16;

    explicit DirtyRegion(const PixelRect& picture) : picture_(picture) {}

    void add(const PixelRect& box);
    void addAll() { whole_ = true; }

    bool coversAll() const;
    // Disjoint boxes inside the picture; the whole picture when coversAll().
    std::vector<PixelRect> boxes() const;
    PixelRect bounds() const;

  private:
    PixelRect picture_;
    std::vector<PixelRect> boxes_;
    bool whole_ = false;
};

}  // namespace vorlim
