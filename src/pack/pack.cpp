#include "pack/pack.h"

#include <algorithm>
#include <cmath>

#include "image/image_ops.h"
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
struct MaxRectsBin {
    int width = 0;
    int height = 0;
    std::vector<PixelSize> occupied;
    std::vector<std::size_t> packable;  // the sprite of each occupied rectangle
};

MaxRectsBin maxRectsBin(const std::vector<PackSize>& sizes, const PackOptions& options) {
    const int grow = 2 * options.extrude + options.padding;
    const auto binSide = [&](int sheetSide) {
        const long long side = 0LL + sheetSide - 2LL * options.border + options.padding;
        return static_cast<int>(std::clamp<long long>(side, 0, kLargestBinSide));
    };
    MaxRectsBin bin;
    bin.width = binSide(options.sheetWidth);
    bin.height = binSide(options.sheetHeight.value_or(options.sheetWidth));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::optional<int> w = toDrawingPixel(sizes[i].width);
        const std::optional<int> h = toDrawingPixel(sizes[i].height);
        if (!w || !h || *w <= 0 || *h <= 0 || *w > kLargestBinSide || *h > kLargestBinSide) {
            continue;
        }
        bin.occupied.push_back({*w + grow, *h + grow});
        bin.packable.push_back(i);
    }
    return bin;
}

std::vector<std::optional<Placement>> placementsIn(const MaxRectsBin& bin, const BinPlacements& at,
                                                   std::size_t count, const PackOptions& options) {
    std::vector<std::optional<Placement>> placements(count);
    const int offset = options.border + options.extrude;
    for (std::size_t k = 0; k < bin.packable.size(); ++k) {
        if (!at[k]) continue;
        placements[bin.packable[k]] =
            Placement{static_cast<float>(at[k]->x + offset), static_cast<float>(at[k]->y + offset),
                      at[k]->rotated};
    }
    return placements;
}

// Every sprite's place, or none when one has none.
std::optional<std::vector<Placement>> everyPlacement(
    const std::vector<std::optional<Placement>>& placements) {
    std::vector<Placement> every;
    every.reserve(placements.size());
    for (const std::optional<Placement>& p : placements) {
        if (!p) return std::nullopt;
        every.push_back(*p);
    }
    return every;
}

std::vector<std::optional<Placement>> packInMaxRects(const std::vector<PackSize>& sizes,
                                                     const PackOptions& options) {
    const MaxRectsBin bin = maxRectsBin(sizes, options);
    if (bin.width <= 0 || bin.height <= 0 || bin.occupied.empty()) {
        return std::vector<std::optional<Placement>>(sizes.size());
    }
    return placementsIn(
        bin, packMaxRects(bin.occupied, bin.width, bin.height, maxRectsTrialsFor(options)),
        sizes.size(), options);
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

namespace vorlim {

std::vector<MaxRectsTrial> maxRectsTrialsFor(const PackOptions& options) {
    return maxRectsTrials(options.allowRotation, options.effort == PackEffort::Fast);
}

std::optional<std::vector<Placement>> packEveryMaxRects(const std::vector<PackSize>& sizes,
                                                        const PackOptions& options,
                                                        const SheetTest& hopeless) {
    return packEveryMaxRects(sizes, options, maxRectsTrialsFor(options), hopeless);
}

std::optional<std::vector<Placement>> packEveryMaxRects(const std::vector<PackSize>& sizes,
                                                        const PackOptions& options,
                                                        const std::vector<MaxRectsTrial>& trials,
                                                        const SheetTest& hopeless) {
    const MaxRectsBin bin = maxRectsBin(sizes, options);
    if (bin.width <= 0 || bin.height <= 0 || bin.occupied.size() != sizes.size() || sizes.empty()) {
        return std::nullopt;
    }
    // A sprite's own right edge lies the padding inside its occupied rectangle's, and the
    // border follows it: the sheet is at least this large.
    const auto sheetAtLeast = [&](PixelSize extent) {
        return SheetSize{extent.width - options.padding + 2 * options.border,
                         extent.height - options.padding + 2 * options.border};
    };
    const std::optional<BinPlacements> at =
        packMaxRectsEvery(bin.occupied, bin.width, bin.height, trials,
                          [&](PixelSize extent) { return hopeless(sheetAtLeast(extent)); });
    if (!at) return std::nullopt;
    return everyPlacement(placementsIn(bin, *at, sizes.size(), options));
}

std::optional<std::vector<Placement>> packEveryMaxRectsTrial(const std::vector<PackSize>& sizes,
                                                             const PackOptions& options,
                                                             const MaxRectsTrial& trial) {
    const MaxRectsBin bin = maxRectsBin(sizes, options);
    if (bin.width <= 0 || bin.height <= 0 || bin.occupied.size() != sizes.size() || sizes.empty()) {
        return std::nullopt;
    }
    const std::optional<BinPlacements> at =
        packMaxRectsAll(bin.occupied, bin.width, bin.height, trial);
    if (!at) return std::nullopt;
    return everyPlacement(placementsIn(bin, *at, sizes.size(), options));
}

}  // namespace vorlim
