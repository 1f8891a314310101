#include "pack/sheet_rules.h"

#include <algorithm>
#include <cmath>

namespace vorlim {

namespace {

int largestPowerOfTwoAtMost(int n) {
    int p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

}  // namespace

int smallestPowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

int largestSide(const SheetLimits& limits) {
    const int side = std::clamp(limits.maxSide, 1, kLargestSheetSide);
    return limits.powerOfTwo ? largestPowerOfTwoAtMost(side) : side;
}

std::int64_t area(const SheetSize& s) {
    return std::int64_t{s.width} * s.height;
}

SheetSize underRules(SheetSize size, const SheetLimits& limits) {
    SheetSize sheet{std::max(1, size.width), std::max(1, size.height)};
    if (limits.powerOfTwo) {
        sheet = {smallestPowerOfTwoAtLeast(sheet.width), smallestPowerOfTwoAtLeast(sheet.height)};
    }
    if (limits.square) sheet.width = sheet.height = std::max(sheet.width, sheet.height);
    return sheet;
}

SheetSize sheetFor(const std::vector<PackSize>& sizes, const std::vector<Placement>& placements,
                   const PackOptions& options, const SheetLimits& limits) {
    double right = 0;
    double bottom = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Placement& p = placements[i];
        const double w = p.rotated ? sizes[i].height : sizes[i].width;
        const double h = p.rotated ? sizes[i].width : sizes[i].height;
        right = std::max(right, p.x + w + options.extrude);
        bottom = std::max(bottom, p.y + h + options.extrude);
    }
    return underRules({static_cast<int>(std::ceil(right)) + options.border,
                       static_cast<int>(std::ceil(bottom)) + options.border},
                      limits);
}

}  // namespace vorlim
