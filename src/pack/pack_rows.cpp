#include "pack/pack_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace vorlim {

namespace {

// Tallest first. A NaN height (possible from an edited layout file) sorts after every number:
// a plain `>` is no strict ordering then, and the sort's result would be undefined.
bool taller(float a, float b) {
    if (std::isnan(b)) return !std::isnan(a);
    return a > b;
}

}  // namespace

std::vector<Placement> packRows(const std::vector<PackSize>& sizes, const PackOptions& options) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return taller(sizes[a].height, sizes[b].height);
    });

    // Cursors over occupied rectangles; a sprite lies `extrude` inside its own. Spacing is only
    // added when asked for, so that the plain rows keep their exact float sums.
    const auto border = static_cast<float>(options.border);
    const auto padding = static_cast<float>(options.padding);
    const auto grow = static_cast<float>(2 * options.extrude);
    const auto inset = static_cast<float>(options.extrude);
    const float limit = static_cast<float>(options.sheetWidth) - border;
    float x = border;
    float y = border;
    float rowHeight = 0;
    std::vector<Placement> placements(sizes.size());
    for (const std::size_t index : order) {
        float width = sizes[index].width;
        float height = sizes[index].height;
        if (grow != 0) {
            width = width + grow;
            height = height + grow;
        }
        if (x > border && x + width > limit) {
            y = y + rowHeight;
            if (padding != 0) y = y + padding;
            x = border;
            rowHeight = 0;
        }
        placements[index] = inset != 0 ? Placement{x + inset, y + inset} : Placement{x, y};
        // A NaN or infinite width (only a hand-made layout has one) would leave the cursor
        // there for good, so every later sprite would be placed at NaN or infinity too.
        if (std::isfinite(width)) {
            x = x + width;
            if (padding != 0) x = x + padding;
        }
        if (rowHeight < height) rowHeight = height;
    }
    return placements;
}

}  // namespace vorlim
