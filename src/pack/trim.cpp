#include "pack/trim.h"

#include <algorithm>

namespace vorlim {

PixelRect opaqueBounds(const Image& image) {
    int left = image.width;
    int right = -1;
    int top = image.height;
    int bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.row(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width; ++x) {
            if (row[static_cast<std::size_t>(x) * 4 + 3] == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace vorlim
