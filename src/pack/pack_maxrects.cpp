#include "pack/pack_maxrects.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <numeric>
#include <tuple>

#include "base/parallel_work.h"

namespace vorlim {

namespace {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

int commonLength(int a0, int a1, int b0, int b1) {
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

// Placed sprites by grid cell, so that the contact score looks only at the sprites near a
// candidate: scanning all of them would make a pass quadratic in the sprite count.
class ContactGrid {
  public:
    static constexpr int kCell = 32;

    ContactGrid(int binWidth, int binHeight)
        : columns_(binWidth / kCell + 1),
          rows_(binHeight / kCell + 1),
          cells_(static_cast<std::size_t>(columns_) * rows_) {}

    void add(const Rect& r) {
        const auto index = static_cast<int>(placed_.size());
        placed_.push_back(r);
        seen_.push_back(0);
        for (int row = r.y / kCell; row <= (r.bottom() - 1) / kCell; ++row) {
            for (int column = r.x / kCell; column <= (r.right() - 1) / kCell; ++column) {
                cell(column, row).push_back(index);
            }
        }
    }

    // Edge length shared with the placed sprites just outside `r`. The right and bottom sides
    // are looked at only when asked: beside a free rectangle wider (higher) than `r` lies free
    // space, which touches nothing.
    std::int64_t contact(const Rect& r, bool right, bool below) {
        ++stamp_;
        std::int64_t total = 0;
        const auto visit = [&](int px, int py) {
            if (px < 0 || py < 0) return;
            const int column = px / kCell;
            const int row = py / kCell;
            if (column >= columns_ || row >= rows_) return;
            for (const int index : cell(column, row)) {
                if (seen_[index] == stamp_) continue;
                seen_[index] = stamp_;
                const Rect& u = placed_[index];
                if (u.x == r.right() || u.right() == r.x) {
                    total += commonLength(u.y, u.bottom(), r.y, r.bottom());
                }
                if (u.y == r.bottom() || u.bottom() == r.y) {
                    total += commonLength(u.x, u.right(), r.x, r.right());
                }
            }
        };
        // The cells along the lines of pixels just outside the rectangle.
        for (int py = r.y; py < r.bottom(); py += kCell) {
            visit(r.x - 1, py);
            if (right) visit(r.right(), py);
        }
        visit(r.x - 1, r.bottom() - 1);
        if (right) visit(r.right(), r.bottom() - 1);
        for (int px = r.x; px < r.right(); px += kCell) {
            visit(px, r.y - 1);
            if (below) visit(px, r.bottom());
        }
        visit(r.right() - 1, r.y - 1);
        if (below) visit(r.right() - 1, r.bottom());
        return total;
    }

  private:
    std::vector<int>& cell(int column, int row) {
        return cells_[static_cast<std::size_t>(row) * columns_ + column];
    }

    int columns_;
    int rows_;
    std::vector<std::vector<int>> cells_;
    std::vector<Rect> placed_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

// Free rectangles as four arrays of edges, so that the scans over all of them vectorise: a bin
// of thousands of sprites keeps thousands of free rectangles.
class FreeList {
  public:
    std::size_t size() const { return left_.size(); }
    Rect at(std::size_t i) const {
        return {left_[i], top_[i], right_[i] - left_[i], bottom_[i] - top_[i]};
    }
    void push(const Rect& r) {
        left_.push_back(r.x);
        top_.push_back(r.y);
        right_.push_back(r.right());
        bottom_.push_back(r.bottom());
    }
    void removeAt(std::size_t i) {
        for (std::vector<int>* edge : {&left_, &top_, &right_, &bottom_}) {
            (*edge)[i] = edge->back();
            edge->pop_back();
        }
    }
    // Drops the rectangles narrower than `width` or lower than `height`.
    void removeSmallerThan(int width, int height) {
        for (std::size_t i = left_.size(); i-- > 0;) {
            if (right_[i] - left_[i] < width || bottom_[i] - top_[i] < height) removeAt(i);
        }
    }
    bool anyContains(const Rect& r) const {
        const int* l = left_.data();
        const int* t = top_.data();
        const int* rr = right_.data();
        const int* b = bottom_.data();
        int hit = 0;
        for (std::size_t i = 0; i < left_.size(); ++i) {
            hit |= (l[i] <= r.x) & (t[i] <= r.y) & (rr[i] >= r.right()) & (b[i] >= r.bottom());
        }
        return hit != 0;
    }
    // Indices of the rectangles that overlap `r`, in descending order.
    void overlapping(const Rect& r, std::vector<std::size_t>& out) const {
        out.clear();
        for (std::size_t i = left_.size(); i-- > 0;) {
            if ((left_[i] < r.right()) & (r.x < right_[i]) & (top_[i] < r.bottom()) &
                (r.y < bottom_[i])) {
                out.push_back(i);
            }
        }
    }

    // Among the rectangles that hold w x h: the lowest `primary`, then the lowest `secondary`,
    // then the first; both parts are non-negative and depend only on the edges. The key orders
    // results by (primary, secondary). The first scan vectorises; the second looks only at the
    // few rectangles that share the lowest primary.
    template <typename Primary, typename Secondary>
    std::pair<std::int64_t, std::size_t> best(int w, int h, Primary primary,
                                              Secondary secondary) const {
        const int* l = left_.data();
        const int* t = top_.data();
        const int* r = right_.data();
        const int* b = bottom_.data();
        constexpr int kNone = std::numeric_limits<int>::max();
        int lowest = kNone;
        for (std::size_t i = 0; i < left_.size(); ++i) {
            const bool fits = (r[i] - l[i] >= w) & (b[i] - t[i] >= h);
            const int p = primary(l[i], t[i], r[i], b[i]);
            lowest = std::min(lowest, fits ? p : kNone);
        }
        if (lowest == kNone) return {kNoFit, 0};
        int lowestSecondary = kNone;
        std::size_t index = 0;
        for (std::size_t i = 0; i < left_.size(); ++i) {
            if (r[i] - l[i] < w || b[i] - t[i] < h || primary(l[i], t[i], r[i], b[i]) != lowest) {
                continue;
            }
            const int s = secondary(l[i], t[i], r[i], b[i]);
            if (s < lowestSecondary) {
                lowestSecondary = s;
                index = i;
            }
        }
        return {std::int64_t{lowest} << 32 | lowestSecondary, index};
    }

    // The area the rectangles cover together, overlaps counted once: a sweep down the rows
    // with the covered length of each band kept in a segment tree over the columns.
    std::int64_t unionArea() const {
        if (left_.empty()) return 0;
        xs_.assign(left_.begin(), left_.end());
        xs_.insert(xs_.end(), right_.begin(), right_.end());
        std::sort(xs_.begin(), xs_.end());
        xs_.erase(std::unique(xs_.begin(), xs_.end()), xs_.end());
        events_.clear();
        for (std::size_t i = 0; i < left_.size(); ++i) {
            events_.push_back({top_[i], left_[i], right_[i], 1});
            events_.push_back({bottom_[i], left_[i], right_[i], -1});
        }
        std::sort(events_.begin(), events_.end(),
                  [](const Edge& a, const Edge& b) { return a.y < b.y; });
        const std::size_t segments = xs_.size() - 1;
        depth_.assign(4 * segments, 0);
        covered_.assign(4 * segments, 0);
        std::int64_t total = 0;
        for (std::size_t e = 0; e < events_.size(); ++e) {
            if (e > 0) total += std::int64_t{covered_[1]} * (events_[e].y - events_[e - 1].y);
            const Edge& edge = events_[e];
            const auto from = static_cast<std::size_t>(
                std::lower_bound(xs_.begin(), xs_.end(), edge.left) - xs_.begin());
            const auto to = static_cast<std::size_t>(
                std::lower_bound(xs_.begin(), xs_.end(), edge.right) - xs_.begin());
            cover(1, 0, segments, from, to, edge.delta);
        }
        return total;
    }

    static constexpr std::int64_t kNoFit = std::numeric_limits<std::int64_t>::max();

  private:
    struct Edge {
        int y, left, right, delta;
    };

    // Adds `delta` to the columns xs_[from]..xs_[to] in the tree node for segments lo..hi.
    void cover(std::size_t node, std::size_t lo, std::size_t hi, std::size_t from, std::size_t to,
               int delta) const {
        if (to <= lo || hi <= from) return;
        if (from <= lo && hi <= to) {
            depth_[node] += delta;
        } else {
            const std::size_t mid = (lo + hi) / 2;
            cover(2 * node, lo, mid, from, to, delta);
            cover(2 * node + 1, mid, hi, from, to, delta);
        }
        if (depth_[node] > 0) {
            covered_[node] = xs_[hi] - xs_[lo];
        } else if (hi - lo == 1) {
            covered_[node] = 0;
        } else {
            covered_[node] = covered_[2 * node] + covered_[2 * node + 1];
        }
    }

    std::vector<int> left_, top_, right_, bottom_;
    // Scratch of unionArea, kept so that repeated sweeps do not allocate.
    mutable std::vector<int> xs_;
    mutable std::vector<Edge> events_;
    mutable std::vector<int> depth_, covered_;
};

// Two non-negative parts below 2^31, the first deciding: lower is better.
constexpr std::int64_t pairKey(std::int64_t primary, std::int64_t secondary) {
    return primary << 32 | secondary;
}

class Bin {
  public:
    Bin(int width, int height, FreeRectChoice choice)
        : width_(width), height_(height), choice_(choice), grid_(width, height) {
        free_.push({0, 0, width, height});
    }

    // No sprite still to come is narrower or lower than this: free rectangles that hold none of
    // them are dropped for good. Most free rectangles are such slivers, and every scan would
    // otherwise pass over them; the placements do not change.
    void setSmallestToCome(int width, int height) {
        if (width <= smallestWidth_ && height <= smallestHeight_) return;
        smallestWidth_ = std::max(smallestWidth_, width);
        smallestHeight_ = std::max(smallestHeight_, height);
        free_.removeSmallerThan(smallestWidth_, smallestHeight_);
    }

    std::int64_t freeArea() const { return free_.unionArea(); }

    std::optional<BinPlacement> insert(PixelSize size, bool allowRotation) {
        auto [key, index] = best(size.width, size.height);
        bool rotated = false;
        if (allowRotation && size.width != size.height) {
            const auto [turnedKey, turnedIndex] = best(size.height, size.width);
            if (turnedKey < key ||
                (turnedKey == key && turnedKey != FreeList::kNoFit && turnedIndex < index)) {
                key = turnedKey;
                index = turnedIndex;
                rotated = true;
            }
        }
        if (key == FreeList::kNoFit) return std::nullopt;
        const Rect space = free_.at(index);
        const Rect used = rotated ? Rect{space.x, space.y, size.height, size.width}
                                  : Rect{space.x, space.y, size.width, size.height};
        place(used);
        return BinPlacement{used.x, used.y, rotated};
    }

  private:
    std::pair<std::int64_t, std::size_t> best(int w, int h) const {
        if (w > width_ || h > height_) return {FreeList::kNoFit, 0};
        // Bin sides are at most 2^15 (packMaxRectsPass), so areas and leftovers fit in int.
        const int area = w * h;
        const auto shorter = [=](int l, int t, int r, int b) {
            return std::min(r - l - w, b - t - h);
        };
        const auto longer = [=](int l, int t, int r, int b) {
            return std::max(r - l - w, b - t - h);
        };
        switch (choice_) {
            case FreeRectChoice::BestShortSideFit:
                return free_.best(w, h, shorter, longer);
            case FreeRectChoice::BestLongSideFit:
                return free_.best(w, h, longer, shorter);
            case FreeRectChoice::BestAreaFit:
                return free_.best(
                    w, h, [=](int l, int t, int r, int b) { return (r - l) * (b - t) - area; },
                    shorter);
            case FreeRectChoice::BottomLeft:
                return free_.best(
                    w, h, [=](int, int t, int, int) { return t + h; },
                    [](int l, int, int, int) { return l; });
            case FreeRectChoice::ContactPoint:
                return bestContact(w, h);
        }
        return {FreeList::kNoFit, 0};
    }

    // The contact score needs the placed sprites, so it is not one of the vectorised scans.
    std::pair<std::int64_t, std::size_t> bestContact(int w, int h) const {
        std::pair<std::int64_t, std::size_t> found{FreeList::kNoFit, 0};
        for (std::size_t i = 0; i < free_.size(); ++i) {
            const Rect space = free_.at(i);
            if (space.width < w || space.height < h) continue;
            const Rect r{space.x, space.y, w, h};
            const bool right = space.width == w;
            const bool below = space.height == h;
            // Contact is at most the sides that can touch anything: a candidate that could not
            // win even with all of them touching is not scored, which saves most of the scoring.
            // The perimeter is below 2^20.
            const std::int64_t most = std::int64_t{w} + h + (right ? h : 0) + (below ? w : 0);
            if (pairKey((1 << 20) - most, r.bottom()) >= found.first) continue;
            const std::int64_t contact = contactScore(r, right, below);
            const std::int64_t key = pairKey((1 << 20) - contact, r.bottom());
            if (key < found.first) found = {key, i};
        }
        return found;
    }

    std::int64_t contactScore(const Rect& r, bool right, bool below) const {
        std::int64_t total = grid_.contact(r, right, below);
        if (r.x == 0) total += r.height;
        if (r.right() == width_) total += r.height;
        if (r.y == 0) total += r.width;
        if (r.bottom() == height_) total += r.width;
        return total;
    }

    void place(const Rect& used) {
        free_.overlapping(used, hits_);
        pieces_.clear();
        for (const std::size_t i : hits_) {  // descending, so removals keep later indices
            const Rect space = free_.at(i);
            if (used.x > space.x)
                pieces_.push_back({space.x, space.y, used.x - space.x, space.height});
            if (used.right() < space.right()) {
                pieces_.push_back(
                    {used.right(), space.y, space.right() - used.right(), space.height});
            }
            if (used.y > space.y)
                pieces_.push_back({space.x, space.y, space.width, used.y - space.y});
            if (used.bottom() < space.bottom()) {
                pieces_.push_back(
                    {space.x, used.bottom(), space.width, space.bottom() - used.bottom()});
            }
            free_.removeAt(i);
        }
        // The free list held only maximal rectangles, and every piece lies inside a rectangle
        // that was split, so no old rectangle lies inside a piece: only pieces need checking.
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            bool redundant = false;
            for (std::size_t j = 0; j < pieces_.size() && !redundant; ++j) {
                if (i == j || !contains(pieces_[j], pieces_[i])) continue;
                // Of two equal pieces the later one goes.
                redundant = !contains(pieces_[i], pieces_[j]) || j < i;
            }
            if (!redundant) survivors_.push_back(pieces_[i]);
        }
        for (const Rect& piece : survivors_) {
            if (piece.width < smallestWidth_ || piece.height < smallestHeight_) continue;
            if (!free_.anyContains(piece)) free_.push(piece);
        }
        survivors_.clear();
        if (choice_ == FreeRectChoice::ContactPoint) grid_.add(used);
    }

    int width_;
    int height_;
    FreeRectChoice choice_;
    FreeList free_;
    int smallestWidth_ = 0;
    int smallestHeight_ = 0;
    mutable ContactGrid grid_;
    std::vector<std::size_t> hits_;
    std::vector<Rect> pieces_;
    std::vector<Rect> survivors_;
};

std::int64_t sortKey(PixelSize s, SortOrder order) {
    switch (order) {
        case SortOrder::Area:
            return std::int64_t{s.width} * s.height;
        case SortOrder::Perimeter:
            return std::int64_t{s.width} + s.height;
        case SortOrder::LongerSide:
            return std::max(s.width, s.height);
        case SortOrder::Width:
            return s.width;
        case SortOrder::Height:
            return s.height;
    }
    return 0;
}

constexpr std::array kChoices{FreeRectChoice::BestShortSideFit, FreeRectChoice::BestLongSideFit,
                              FreeRectChoice::BestAreaFit, FreeRectChoice::BottomLeft,
                              FreeRectChoice::ContactPoint};
constexpr std::array kOrders{SortOrder::Area, SortOrder::Perimeter, SortOrder::LongerSide,
                             SortOrder::Width, SortOrder::Height};

}  // namespace

namespace {

enum class PassEnd { Done, Stopped };

// The sort key moved by up to 1/16 of itself, by a hash of the sprite and the jitter: sprites
// of nearly the same size trade places, which a tight sheet often needs.
std::int64_t jittered(std::int64_t key, std::size_t sprite, unsigned jitter) {
    if (jitter == 0) return key;
    std::uint64_t h = (sprite + 1) * 0x9E3779B97F4A7C15ULL ^ jitter * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 29;
    const auto shift = static_cast<std::int64_t>(h % 257) - 128;
    return key * 2048 + key * shift;
}

std::int64_t areaOf(PixelSize s) {
    return std::int64_t{s.width} * s.height;
}

bool turnedFirst(PixelSize s, Orientation orientation) {
    return (orientation == Orientation::Wide && s.height > s.width) ||
           (orientation == Orientation::Tall && s.width > s.height);
}

// Every this many placements a pass with a `stop` asks whether the sprites still to come can
// all fit: often they cannot long before the first of them finds no place. The answer costs
// about as much as a hundred placements.
constexpr std::size_t kFitCheckEvery = 128;

// One pass; `stop` is asked after every placement with the extent so far, and a pass it stops
// ends there with what it placed. With a `stop`, a pass ends at its first failure, and fails as
// soon as the sprites still to come cover more than the free rectangles left: each of them
// would go inside one, and the free rectangles only shrink, so one of them would find no place.
PassEnd runPass(const std::vector<PixelSize>& given, int binWidth, int binHeight,
                const MaxRectsTrial& trial,
                const std::function<bool(PixelSize extent, bool failed)>& stop,
                BinPlacements& placements) {
    const bool allowRotation = trial.rotate;
    std::vector<PixelSize> oriented;
    if (trial.orientation != Orientation::AsGiven) {
        oriented = given;
        for (PixelSize& s : oriented) {
            if (turnedFirst(s, trial.orientation)) std::swap(s.width, s.height);
        }
    }
    const std::vector<PixelSize>& sizes = oriented.empty() ? given : oriented;
    binWidth = std::clamp(binWidth, 0, kLargestBinSide);
    binHeight = std::clamp(binHeight, 0, kLargestBinSide);
    std::vector<std::size_t> sequence(sizes.size());
    std::iota(sequence.begin(), sequence.end(), std::size_t{0});
    std::vector<std::int64_t> keys(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        keys[i] = jittered(sortKey(sizes[i], trial.order), i, trial.jitter);
    }
    std::stable_sort(sequence.begin(), sequence.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] > keys[b]; });

    // The narrowest and lowest sprite from each point of the sequence on.
    std::vector<PixelSize> smallest(sequence.size() + 1, {binWidth + 1, binHeight + 1});
    for (std::size_t k = sequence.size(); k-- > 0;) {
        PixelSize s = sizes[sequence[k]];
        if (allowRotation) s.width = s.height = std::min(s.width, s.height);
        smallest[k] = {std::min(s.width, smallest[k + 1].width),
                       std::min(s.height, smallest[k + 1].height)};
    }

    placements.assign(sizes.size(), std::nullopt);
    Bin bin(binWidth, binHeight, trial.choice);
    PixelSize extent;
    PassEnd end = PassEnd::Done;
    // The area of the sprites from each point of the sequence on.
    std::vector<std::int64_t> toCome(sequence.size() + 1, 0);
    for (std::size_t k = sequence.size(); k-- > 0;) {
        toCome[k] = toCome[k + 1] + areaOf(sizes[sequence[k]]);
    }
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        bin.setSmallestToCome(smallest[k].width, smallest[k].height);
        if (stop && k % kFitCheckEvery == 0 && toCome[k] > bin.freeArea()) {
            stop(extent, true);
            end = PassEnd::Stopped;
            break;
        }
        const PixelSize size = sizes[sequence[k]];
        const std::optional<BinPlacement> placed = bin.insert(size, allowRotation);
        placements[sequence[k]] = placed;
        if (placed) {
            extent.width =
                std::max(extent.width, placed->x + (placed->rotated ? size.height : size.width));
            extent.height =
                std::max(extent.height, placed->y + (placed->rotated ? size.width : size.height));
        }
        if (stop && (stop(extent, !placed) || !placed)) {
            end = PassEnd::Stopped;
            break;
        }
    }
    if (!oriented.empty()) {
        for (std::size_t i = 0; i < given.size(); ++i) {
            if (placements[i] && turnedFirst(given[i], trial.orientation)) {
                placements[i]->rotated = !placements[i]->rotated;
            }
        }
    }
    return end;
}

}  // namespace

BinPlacements packMaxRectsPass(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                               bool allowRotation, FreeRectChoice choice, SortOrder order) {
    BinPlacements placements;
    runPass(sizes, binWidth, binHeight, {choice, order, allowRotation}, {}, placements);
    return placements;
}

PixelSize usedExtent(const std::vector<PixelSize>& sizes, const BinPlacements& placements) {
    PixelSize extent;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!placements[i]) continue;
        const BinPlacement& p = *placements[i];
        const int w = p.rotated ? sizes[i].height : sizes[i].width;
        const int h = p.rotated ? sizes[i].width : sizes[i].height;
        extent.width = std::max(extent.width, p.x + w);
        extent.height = std::max(extent.height, p.y + h);
    }
    return extent;
}

std::vector<MaxRectsTrial> maxRectsTrials(bool allowRotation, bool fast, bool turnedOnly) {
    std::vector<MaxRectsTrial> trials;
    for (const bool rotate : {false, true}) {
        if ((rotate && !allowRotation) || (!rotate && turnedOnly && allowRotation)) continue;
        if (fast) {
            for (const SortOrder order :
                 {SortOrder::Area, SortOrder::LongerSide, SortOrder::Height}) {
                trials.push_back({FreeRectChoice::BestShortSideFit, order, rotate});
            }
            trials.push_back({FreeRectChoice::BottomLeft, SortOrder::Height, rotate});
            continue;
        }
        for (const FreeRectChoice choice : kChoices) {
            for (const SortOrder order : kOrders) trials.push_back({choice, order, rotate});
        }
    }
    return trials;
}

std::optional<BinPlacements> packMaxRectsAll(const std::vector<PixelSize>& sizes, int binWidth,
                                             int binHeight, const MaxRectsTrial& trial) {
    BinPlacements placements;
    if (runPass(
            sizes, binWidth, binHeight, trial, [](PixelSize, bool failed) { return failed; },
            placements) == PassEnd::Stopped) {
        return std::nullopt;
    }
    return placements;
}

BinPlacements packMaxRects(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                           bool allowRotation) {
    return packMaxRects(sizes, binWidth, binHeight, maxRectsTrials(allowRotation));
}

BinPlacements packMaxRects(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                           const std::vector<MaxRectsTrial>& trials) {
    // Higher is better, compared in order.
    using Quality = std::tuple<std::size_t, std::int64_t, std::int64_t>;
    const auto quality = [&](const BinPlacements& result) {
        std::size_t placed = 0;
        std::int64_t area = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (!result[i]) continue;
            ++placed;
            area += std::int64_t{sizes[i].width} * sizes[i].height;
        }
        const PixelSize extent = usedExtent(sizes, result);
        return Quality{placed, area, -std::int64_t{extent.width} * extent.height};
    };

    // The passes are independent; the choice among them goes in the fixed order below, so the
    // result does not depend on how they were scheduled.
    std::vector<BinPlacements> results(trials.size());
    parallelForEach(trials.size(), [&](std::size_t i) {
        results[i] = packMaxRectsPass(sizes, binWidth, binHeight, trials[i].rotate,
                                      trials[i].choice, trials[i].order);
    });

    std::size_t best = 0;
    Quality bestQuality = quality(results[0]);
    for (std::size_t i = 1; i < results.size(); ++i) {
        const Quality q = quality(results[i]);
        if (q > bestQuality) {
            bestQuality = q;
            best = i;
        }
    }
    return std::move(results[best]);
}

}  // namespace vorlim

namespace vorlim {

std::optional<BinPlacements> packMaxRectsEvery(const std::vector<PixelSize>& sizes, int binWidth,
                                               int binHeight,
                                               const std::vector<MaxRectsTrial>& trials,
                                               const ExtentTest& hopeless) {
    if (sizes.empty()) return packMaxRects(sizes, binWidth, binHeight, trials);
    // packMaxRects keeps, among the passes that place every sprite, the smallest extent area
    // and then the first tried. A pass may stop once it left a sprite out, once its extent is
    // larger than a finished pass's (it can no longer be kept), or once it is hopeless; only
    // the last kind can leave the choice open, and is then run to its end.
    enum class Outcome { Placed, Incomplete, Beaten, Hopeless };
    struct Trial {
        BinPlacements placements;
        Outcome outcome = Outcome::Placed;
        std::int64_t area = 0;  // the extent's area, or where it stopped
    };
    std::vector<Trial> results(trials.size());
    std::atomic<std::int64_t> smallestPlaced = INT64_MAX;
    const auto run = [&](std::size_t i, bool mayGiveUp) {
        Trial& trial = results[i];
        const auto stop = [&](PixelSize extent, bool failed) {
            trial.area = areaOf(extent);
            if (failed) {
                trial.outcome = Outcome::Incomplete;
            } else if (trial.area > smallestPlaced.load(std::memory_order_relaxed)) {
                trial.outcome = Outcome::Beaten;
            } else if (mayGiveUp && hopeless(extent)) {
                trial.outcome = Outcome::Hopeless;
            } else {
                return false;
            }
            return true;
        };
        trial.outcome = Outcome::Placed;
        if (runPass(sizes, binWidth, binHeight, trials[i], stop, trial.placements) ==
            PassEnd::Done) {
            std::int64_t seen = smallestPlaced.load();
            while (trial.area < seen && !smallestPlaced.compare_exchange_weak(seen, trial.area)) {
            }
        }
    };
    parallelForEach(trials.size(), [&](std::size_t i) { run(i, true); });

    const auto best = [&]() -> std::optional<std::size_t> {
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].outcome != Outcome::Placed) continue;
            if (!found || results[i].area < results[*found].area) found = i;
        }
        return found;
    };
    std::optional<std::size_t> chosen = best();
    // A hopeless pass that might still have beaten the choice is run to its end.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].outcome != Outcome::Hopeless) continue;
        if (!chosen || results[i].area < results[*chosen].area ||
            (results[i].area == results[*chosen].area && i < *chosen)) {
            open.push_back(i);
        }
    }
    if (!chosen) {
        // Every pass left a sprite out or gave up: packMaxRects keeps one of them.
        return std::nullopt;
    }
    parallelForEach(open.size(), [&](std::size_t k) { run(open[k], false); });
    chosen = best();
    if (!chosen || hopeless(usedExtent(sizes, results[*chosen].placements))) return std::nullopt;
    return std::move(results[*chosen].placements);
}

}  // namespace vorlim
