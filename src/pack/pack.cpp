#include "pack/pack.h"

#include <algorithm>
#include <cmath>

#include "document/imaging/image_ops.h"
#include "pack/pack_maxrects.h"
#include "pack/pack_rows.h"

namespace vorlim {

namespace {

std::vector<std::optional<Placement>> packInRows(const std::vector<PackSize>& sizes,
                                                 const PackOptions& options) {
    const std::vector<Placement> rows = packRows(sizes, options);
    std::vector<std::optional<Placement>> placements(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Without a bottom edge the rows go on downward, as the Layout button's do.
        if (!options.sheetHeight || liesInsideSheet(sizes[i], rows[i], options)) {
            placements[i] = rows[i];
        }
    }
    return placements;
}

// Occupied rectangles grown by the padding on the right and bottom, in a bin grown by the
// padding too: any two then keep the padding between them, and the border stays free.
std::vector<std::optional<Placement>> packInMaxRects(const std::vector<PackSize>& sizes,
                                                     const PackOptions& options) {
    const int grow = 2 * options.extrude + options.padding;
    const auto binSide = [&](int sheetSide) {
        const long long side = 0LL + sheetSide - 2LL * options.border + options.padding;
        return static_cast<int>(std::clamp<long long>(side, 0, kLargestBinSide));
    };
    const int binWidth = binSide(options.sheetWidth);
    const int binHeight = binSide(options.sheetHeight.value_or(options.sheetWidth));

    std::vector<std::optional<Placement>> placements(sizes.size());
    std::vector<PixelSize> occupied;
    std::vector<std::size_t> packable;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::optional<int> w = toDrawingPixel(sizes[i].width);
        const std::optional<int> h = toDrawingPixel(sizes[i].height);
        if (!w || !h || *w <= 0 || *h <= 0 || *w > kLargestBinSide || *h > kLargestBinSide) {
            continue;
        }
        occupied.push_back({*w + grow, *h + grow});
        packable.push_back(i);
    }
    if (binWidth <= 0 || binHeight <= 0 || occupied.empty()) return placements;

    const BinPlacements bin = packMaxRects(occupied, binWidth, binHeight, options.allowRotation);
    const int offset = options.border + options.extrude;
    for (std::size_t k = 0; k < packable.size(); ++k) {
        if (!bin[k]) continue;
        placements[packable[k]] =
            Placement{static_cast<float>(bin[k]->x + offset),
                      static_cast<float>(bin[k]->y + offset), bin[k]->rotated};
    }
    return placements;
}

}  // namespace

bool liesInsideSheet(const PackSize& size, const Placement& placement, const PackOptions& options) {
    const double e = options.extrude;
    const double w = placement.rotated ? size.height : size.width;
    const double h = placement.rotated ? size.width : size.height;
    const double right = placement.x + w + e;
    const double bottom = placement.y + h + e;
    if (!std::isfinite(right) || !std::isfinite(bottom)) return false;
    return right <= options.sheetWidth - options.border &&
           (!options.sheetHeight || bottom <= *options.sheetHeight - options.border);
}

std::vector<std::optional<Placement>> pack(const std::vector<PackSize>& sizes,
                                           const PackOptions& options) {
    switch (options.algorithm) {
        case PackAlgorithm::Rows:
            return packInRows(sizes, options);
        case PackAlgorithm::MaxRects:
            return packInMaxRects(sizes, options);
    }
    return {};
}

}  // namespace vorlim
