#include "pack/sheet_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "base/parallel_work.h"
#include "pack/sheet_rules.h"

namespace vorlim {

namespace {

// Widths from a third narrower to a half wider than the square of the sheet found: the
// tightest sheets lie near a square, and strips far from it were already tried.
constexpr int kSearchWidths = 8;
constexpr double kNarrowest = 0.67;
constexpr double kWidest = 1.5;
// Targets: each a step below the smallest sheet so far, the step halved after a target that no
// sheet met.
constexpr int kSearchSteps = 5;
constexpr double kFirstStep = 1.0 / 128;
constexpr unsigned kJitters = 2;
// Above this many sprites a pass costs so much more that half the widths and no shuffles are
// tried, so that the search still ends within about a second.
constexpr std::size_t kManySprites = 2000;

// In a sheet cut close to the sprites' area the placements that look at what lies around them
// win: the contact points in every order (and a shuffle of each), the lowest top edge in the
// orders where it wins; where turning is allowed, also every sprite turned to lie the same way.
std::vector<MaxRectsTrial> searchTrials(bool turned, bool many) {
    std::vector<MaxRectsTrial> trials;
    for (const SortOrder order : {SortOrder::Area, SortOrder::Perimeter, SortOrder::LongerSide,
                                  SortOrder::Width, SortOrder::Height}) {
        for (unsigned jitter = 0; jitter < (turned || many ? 1 : kJitters); ++jitter) {
            trials.push_back({FreeRectChoice::ContactPoint, order, turned, jitter});
        }
    }
    if (!turned) {
        for (const SortOrder order : {SortOrder::Area, SortOrder::Height}) {
            trials.push_back({FreeRectChoice::BottomLeft, order, false, 0});
        }
        return trials;
    }
    // Sprites that all lie the same way pack in even rows and columns.
    for (const Orientation orientation : {Orientation::Wide, Orientation::Tall}) {
        for (const SortOrder order : {SortOrder::Area, SortOrder::Height, SortOrder::Width}) {
            for (const FreeRectChoice choice :
                 {FreeRectChoice::ContactPoint, FreeRectChoice::BottomLeft}) {
                trials.push_back({choice, order, false, 0, orientation});
            }
        }
    }
    return trials;
}

std::vector<int> widthsAround(const SheetSize& found, int narrowest, int widest, int steps) {
    const double centre = std::sqrt(static_cast<double>(area(found)));
    std::vector<int> widths{found.width};
    for (int step = 0; step <= steps; ++step) {
        const double share = static_cast<double>(step) / steps;
        const double w = centre * kNarrowest * std::pow(kWidest / kNarrowest, share);
        widths.push_back(std::clamp(static_cast<int>(std::lround(w)), narrowest, widest));
    }
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    return widths;
}

int narrowestWidth(const std::vector<PackSize>& sizes, const PackOptions& options, bool turned) {
    double widest = 1;
    for (const PackSize& s : sizes) {
        const double own = turned ? std::min(s.width, s.height) : s.width;
        widest = std::max(widest, std::ceil(own) + 2.0 * (options.extrude + options.border));
    }
    return static_cast<int>(std::min<double>(widest, kLargestSheetSide));
}

}  // namespace

SizedPlacements tighterSheet(const std::vector<PackSize>& sizes, const PackOptions& options,
                             bool turned, const SheetLimits& limits, SizedPlacements found,
                             std::chrono::steady_clock::time_point deadline) {
    const int maxSide = largestSide(limits);
    const bool many = sizes.size() > kManySprites;
    const std::vector<int> widths =
        widthsAround(found.sheet, narrowestWidth(sizes, options, turned), maxSide,
                     many ? kSearchWidths / 2 : kSearchWidths);
    const std::vector<MaxRectsTrial> trials = searchTrials(turned, many);
    double step = kFirstStep;
    const bool cutBefore = found.searchCut;
    std::atomic<bool> cut = false;
    // The heights each width and trial was tried at. Targets after a round without a smaller
    // sheet come back close to earlier ones, where most widths get the same height: the same
    // pass again would give the same result, which either failed or is no smaller than the
    // sheet found, so it is not run.
    std::vector<std::vector<int>> heightsTried(widths.size() * trials.size());
    for (int round = 0; round < kSearchSteps; ++round) {
        const auto target =
            static_cast<std::int64_t>(static_cast<double>(area(found.sheet)) * (1 - step));
        std::vector<std::optional<SizedPlacements>> tried(widths.size() * trials.size());
        parallelForEach(tried.size(), [&](std::size_t k) {
            PackOptions bin = options;
            bin.sheetWidth = widths[k / trials.size()];
            bin.sheetHeight =
                static_cast<int>(std::min<std::int64_t>(target / bin.sheetWidth, maxSide));
            std::vector<int>& heights = heightsTried[k];
            if (std::find(heights.begin(), heights.end(), *bin.sheetHeight) != heights.end()) {
                return;
            }
            heights.push_back(*bin.sheetHeight);
            if (std::chrono::steady_clock::now() > deadline) {
                cut = true;
                return;
            }
            std::optional<std::vector<Placement>> placements =
                packEveryMaxRectsTrial(sizes, bin, trials[k % trials.size()]);
            if (!placements) return;
            const SheetSize sheet = sheetFor(sizes, *placements, bin, limits);
            if (sheet.width > maxSide || sheet.height > maxSide) return;
            tried[k] = SizedPlacements{sheet, std::move(*placements)};
        });
        // The smallest, then the first in the fixed order: the order the tries ran in does
        // not matter.
        std::optional<std::size_t> best;
        for (std::size_t k = 0; k < tried.size(); ++k) {
            if (tried[k] && (!best || area(tried[k]->sheet) < area(tried[*best]->sheet))) best = k;
        }
        if (best && area(tried[*best]->sheet) < area(found.sheet)) {
            found = std::move(*tried[*best]);
        } else {
            step /= 2;
        }
    }
    found.searchCut = cutBefore || cut;
    return found;
}

}  // namespace vorlim
