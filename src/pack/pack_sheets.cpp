#include "pack/pack_sheets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "base/parallel_work.h"
#include "pack/sheet_rules.h"
#include "pack/sheet_search.h"

namespace vorlim {

namespace {

constexpr int kWidthSteps = 32;
constexpr int kFastWidthSteps = 16;

// The strips nearest a square of the sprites' area first: the best sheet is usually among them,
// and an early small sheet lets the others be given up sooner.
std::vector<std::size_t> likeliestFirst(const std::vector<int>& widths,
                                        const std::vector<PackSize>& sizes) {
    double total = 0;
    for (const PackSize& s : sizes) {
        const double a = static_cast<double>(s.width) * s.height;
        if (std::isfinite(a)) total += a;
    }
    const double side = std::max(1.0, std::sqrt(total));
    std::vector<std::size_t> order(widths.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(std::log(widths[a] / side)) < std::abs(std::log(widths[b] / side));
    });
    return order;
}

std::optional<std::vector<Placement>> packEvery(const std::vector<PackSize>& sizes,
                                                const PackOptions& options) {
    std::vector<Placement> placements;
    placements.reserve(sizes.size());
    for (const std::optional<Placement>& p : pack(sizes, options)) {
        if (!p) return std::nullopt;
        placements.push_back(*p);
    }
    return placements;
}

// No sheet narrower than this holds the widest sprite.
int narrowestWidth(const std::vector<PackSize>& sizes, const PackOptions& options) {
    const bool turns = options.allowRotation && options.algorithm == PackAlgorithm::MaxRects;
    double widest = 1;
    for (const PackSize& s : sizes) {
        const double own = turns ? std::min(s.width, s.height) : s.width;
        if (!std::isfinite(own)) return kLargestSheetSide + 1;
        widest = std::max(widest, std::ceil(own) + 2.0 * (options.extrude + options.border));
    }
    return static_cast<int>(std::min<double>(widest, kLargestSheetSide + 1));
}

std::optional<SizedPlacements> smallestSquare(const std::vector<PackSize>& sizes,
                                              PackOptions options, const SheetLimits& limits,
                                              int low, int high) {
    const auto tryside = [&](int side) -> std::optional<SizedPlacements> {
        options.sheetWidth = side;
        options.sheetHeight = side;
        if (auto placements = packEvery(sizes, options)) {
            return SizedPlacements{{side, side}, std::move(*placements)};
        }
        return std::nullopt;
    };
    if (limits.powerOfTwo) {
        for (int side = smallestPowerOfTwoAtLeast(low); side <= high; side *= 2) {
            if (auto found = tryside(side)) return found;
        }
        return std::nullopt;
    }
    std::optional<SizedPlacements> best = tryside(high);
    // Packing is nearly monotonic in the side, so a bisection finds a small one quickly.
    while (best && low < high) {
        const int middle = low + (high - low) / 2;
        if (auto found = tryside(middle)) {
            best = std::move(found);
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return best;
}

// An area only a little larger than the smallest is worth a sheet that needs no larger texture
// and is squarer: area alone gives long strips. Among the sheets within 1 % of the smallest
// area: the shorter longest side, then the squarer, then the earlier (narrower) strip.
std::optional<SizedPlacements> preferredSheet(std::vector<std::optional<SizedPlacements>>& tried) {
    std::optional<std::int64_t> smallest;
    for (const std::optional<SizedPlacements>& candidate : tried) {
        if (candidate) smallest = std::min(smallest.value_or(INT64_MAX), area(candidate->sheet));
    }
    const auto better = [](const SheetSize& a, const SheetSize& b) {
        const std::int64_t longA = std::max(a.width, a.height);
        const std::int64_t longB = std::max(b.width, b.height);
        if (longA != longB) return longA < longB;
        // a.short / a.long > b.short / b.long
        return std::min(a.width, a.height) * longB > std::min(b.width, b.height) * longA;
    };
    std::optional<SizedPlacements> best;
    for (std::optional<SizedPlacements>& candidate : tried) {
        if (!candidate || area(candidate->sheet) * 100 > *smallest * 101) continue;
        if (!best || better(candidate->sheet, best->sheet)) best = std::move(candidate);
    }
    return best;
}

}  // namespace

namespace {

// Strips of several widths, each as tall as allowed, cut to what they use.
std::optional<SizedPlacements> smallestStrip(const std::vector<PackSize>& sizes,
                                             const PackOptions& options,
                                             const std::vector<MaxRectsTrial>& trials,
                                             const SheetLimits& limits) {
    const int maxSide = largestSide(limits);
    const int minWidth = narrowestWidth(sizes, options);
    if (minWidth > maxSide) return std::nullopt;
    std::vector<int> widths;
    if (limits.powerOfTwo) {
        for (int w = smallestPowerOfTwoAtLeast(minWidth); w <= maxSide; w *= 2) widths.push_back(w);
    } else {
        const int steps = options.effort == PackEffort::Fast ? kFastWidthSteps : kWidthSteps;
        const double ratio = std::pow(static_cast<double>(maxSide) / minWidth, 1.0 / steps);
        for (int step = 0; step <= steps; ++step) {
            const int w = static_cast<int>(std::lround(minWidth * std::pow(ratio, step)));
            if (widths.empty() || w > widths.back()) widths.push_back(std::min(w, maxSide));
        }
        if (widths.back() != maxSide) widths.push_back(maxSide);
    }

    // A strip whose sheet would exceed the smallest found so far by more than the 1 % that
    // preferredSheet allows is given up early. Which strips are given up depends on the order
    // they finish in, but none could have been chosen, so the result does not.
    std::atomic<std::int64_t> smallestArea = INT64_MAX;
    const SheetTest hopeless = [&](SheetSize atLeast) {
        const SheetSize sheet = underRules(atLeast, limits);
        if (sheet.width > maxSide || sheet.height > maxSide) return true;
        const std::int64_t smallest = smallestArea.load(std::memory_order_relaxed);
        return smallest != INT64_MAX && area(sheet) * 100 > smallest * 101;
    };
    std::vector<std::optional<SizedPlacements>> tried(widths.size());
    const std::vector<std::size_t> order = likeliestFirst(widths, sizes);
    parallelForEach(widths.size(), [&](std::size_t k) {
        const std::size_t i = order[k];
        PackOptions strip = options;
        strip.sheetWidth = widths[i];
        strip.sheetHeight = maxSide;
        std::optional<std::vector<Placement>> placements =
            options.algorithm == PackAlgorithm::MaxRects
                ? packEveryMaxRects(sizes, strip, trials, hopeless)
                : packEvery(sizes, strip);
        if (!placements) return;
        const SheetSize sheet = sheetFor(sizes, *placements, strip, limits);
        if (sheet.width > maxSide || sheet.height > maxSide) return;
        std::int64_t seen = smallestArea.load();
        while (area(sheet) < seen && !smallestArea.compare_exchange_weak(seen, area(sheet))) {
        }
        tried[i] = SizedPlacements{sheet, std::move(*placements)};
    });
    return preferredSheet(tried);
}

// The strips' sheet, and with best effort the search's beyond it.
std::optional<SizedPlacements> smallestWith(const std::vector<PackSize>& sizes,
                                            const PackOptions& options,
                                            const std::vector<MaxRectsTrial>& trials,
                                            const SheetLimits& limits,
                                            std::optional<SizedPlacements> found,
                                            std::chrono::steady_clock::time_point deadline) {
    std::optional<SizedPlacements> strip = smallestStrip(sizes, options, trials, limits);
    if (strip && (!found || area(strip->sheet) < area(found->sheet))) found = std::move(strip);
    if (found && options.effort == PackEffort::Best &&
        options.algorithm == PackAlgorithm::MaxRects && !limits.powerOfTwo) {
        found = tighterSheet(sizes, options, options.allowRotation, limits, std::move(*found),
                             deadline);
    }
    return found;
}

}  // namespace

std::optional<SizedPlacements> packSmallestSheet(const std::vector<PackSize>& sizes,
                                                 PackOptions options, const SheetLimits& limits) {
    if (sizes.empty()) return SizedPlacements{{1, 1}, {}};
    const int maxSide = largestSide(limits);
    const int minWidth = narrowestWidth(sizes, options);
    if (minWidth > maxSide) return std::nullopt;
    if (limits.square) return smallestSquare(sizes, options, limits, minWidth, maxSide);

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::max(0, options.effortMilliseconds));
    // Turning is searched after the sheet without it, and only a smaller sheet is kept: a
    // sheet with turning allowed is never larger than without.
    PackOptions straight = options;
    straight.allowRotation = false;
    std::optional<SizedPlacements> found =
        smallestWith(sizes, straight, maxRectsTrialsFor(straight), limits, std::nullopt, deadline);
    if (options.allowRotation && options.algorithm == PackAlgorithm::MaxRects) {
        const bool cut = found && found->searchCut;
        const std::vector<MaxRectsTrial> turned =
            maxRectsTrials(true, options.effort == PackEffort::Fast, true);
        found = smallestWith(sizes, options, turned, limits, std::move(found), deadline);
        if (found) found->searchCut = found->searchCut || cut;
    }
    return found;
}

PackedSheets packSheets(const std::vector<PackSize>& sizes, PackOptions options,
                        const SheetLimits& limits) {
    PackedSheets result;
    result.sprites.resize(sizes.size());
    std::vector<std::size_t> remaining(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) remaining[i] = i;

    while (!remaining.empty()) {
        std::vector<PackSize> subset;
        for (const std::size_t i : remaining) subset.push_back(sizes[i]);

        SheetSize sheet;
        std::vector<std::optional<Placement>> placements;
        if (limits.fixed) {
            sheet = *limits.fixed;
            options.sheetWidth = sheet.width;
            options.sheetHeight = sheet.height;
            if (options.algorithm == PackAlgorithm::Rows && !limits.multipack) {
                options.sheetHeight.reset();
            }
            placements = pack(subset, options);
        } else if (auto smallest = packSmallestSheet(subset, options, limits)) {
            sheet = smallest->sheet;
            placements.assign(smallest->placements.begin(), smallest->placements.end());
            result.searchCut = result.searchCut || smallest->searchCut;
        } else {
            const int side = largestSide(limits);
            sheet = {side, side};
            options.sheetWidth = side;
            options.sheetHeight = side;
            placements = pack(subset, options);
            // A later sheet takes the rest, so this one only needs to hold what it got.
            if (limits.multipack) {
                std::vector<PackSize> placed;
                std::vector<std::size_t> at;
                for (std::size_t k = 0; k < subset.size(); ++k) {
                    if (!placements[k]) continue;
                    placed.push_back(subset[k]);
                    at.push_back(k);
                }
                if (auto smaller = packSmallestSheet(placed, options, limits)) {
                    sheet = smaller->sheet;
                    result.searchCut = result.searchCut || smaller->searchCut;
                    for (std::size_t k = 0; k < at.size(); ++k) {
                        placements[at[k]] = smaller->placements[k];
                    }
                }
            }
        }

        std::vector<std::size_t> unplaced;
        const std::size_t sheetIndex = result.sheets.size();
        for (std::size_t k = 0; k < remaining.size(); ++k) {
            if (placements[k]) {
                result.sprites[remaining[k]] = SheetPlacement{sheetIndex, *placements[k]};
            } else {
                unplaced.push_back(remaining[k]);
            }
        }
        if (unplaced.size() == remaining.size()) break;  // nothing fits any sheet
        result.sheets.push_back(sheet);
        remaining = std::move(unplaced);
        if (!limits.multipack) break;
    }
    return result;
}

}  // namespace vorlim
