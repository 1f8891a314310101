#include "pack/pack_maxrects.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <tuple>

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

bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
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

    // Edge length shared with the placed sprites just outside `r`.
    std::int64_t contact(const Rect& r) {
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
        // The cells along the four lines of pixels just outside the rectangle.
        for (int py = r.y; py < r.bottom(); py += kCell) {
            visit(r.x - 1, py);
            visit(r.right(), py);
        }
        visit(r.x - 1, r.bottom() - 1);
        visit(r.right(), r.bottom() - 1);
        for (int px = r.x; px < r.right(); px += kCell) {
            visit(px, r.y - 1);
            visit(px, r.bottom());
        }
        visit(r.right() - 1, r.y - 1);
        visit(r.right() - 1, r.bottom());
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

// Lower is better; compared as a pair.
using Score = std::pair<std::int64_t, std::int64_t>;

class Bin {
  public:
    Bin(int width, int height, FreeRectChoice choice)
        : width_(width), height_(height), choice_(choice), grid_(width, height) {
        free_.push_back({0, 0, width, height});
    }

    std::optional<BinPlacement> insert(PixelSize size, bool allowRotation) {
        std::optional<Score> best;
        BinPlacement chosen;
        const auto consider = [&](const Rect& space, int w, int h, bool rotated) {
            if (space.width < w || space.height < h) return;
            const Score s = score(space, w, h);
            if (!best || s < *best) {
                best = s;
                chosen = {space.x, space.y, rotated};
            }
        };
        for (const Rect& space : free_) {
            consider(space, size.width, size.height, false);
            if (allowRotation && size.width != size.height) {
                consider(space, size.height, size.width, true);
            }
        }
        if (!best) return std::nullopt;
        const Rect placed = chosen.rotated ? Rect{chosen.x, chosen.y, size.height, size.width}
                                           : Rect{chosen.x, chosen.y, size.width, size.height};
        place(placed);
        return chosen;
    }

  private:
    Score score(const Rect& space, int w, int h) {
        const std::int64_t leftoverX = space.width - w;
        const std::int64_t leftoverY = space.height - h;
        const std::int64_t shorter = std::min(leftoverX, leftoverY);
        const std::int64_t longer = std::max(leftoverX, leftoverY);
        switch (choice_) {
            case FreeRectChoice::BestShortSideFit:
                return {shorter, longer};
            case FreeRectChoice::BestLongSideFit:
                return {longer, shorter};
            case FreeRectChoice::BestAreaFit:
                return {std::int64_t{space.width} * space.height - std::int64_t{w} * h, shorter};
            case FreeRectChoice::BottomLeft:
                return {space.y + h, space.x};
            case FreeRectChoice::ContactPoint:
                return {-contactScore({space.x, space.y, w, h}), space.y + h};
        }
        return {0, 0};
    }

    std::int64_t contactScore(const Rect& r) {
        std::int64_t total = grid_.contact(r);
        if (r.x == 0 || r.right() == width_) total += r.height;
        if (r.y == 0 || r.bottom() == height_) total += r.width;
        return total;
    }

    void place(const Rect& used) {
        std::vector<Rect> pieces;
        for (std::size_t i = 0; i < free_.size();) {
            const Rect space = free_[i];
            if (!intersects(space, used)) {
                ++i;
                continue;
            }
            if (used.x > space.x)
                pieces.push_back({space.x, space.y, used.x - space.x, space.height});
            if (used.right() < space.right()) {
                pieces.push_back(
                    {used.right(), space.y, space.right() - used.right(), space.height});
            }
            if (used.y > space.y)
                pieces.push_back({space.x, space.y, space.width, used.y - space.y});
            if (used.bottom() < space.bottom()) {
                pieces.push_back(
                    {space.x, used.bottom(), space.width, space.bottom() - used.bottom()});
            }
            free_[i] = free_.back();
            free_.pop_back();
        }
        // The free list held only maximal rectangles, and every piece lies inside a rectangle
        // that was split, so no old rectangle lies inside a piece: only pieces need checking.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            bool redundant = false;
            for (std::size_t j = 0; j < pieces.size() && !redundant; ++j) {
                if (i == j || !contains(pieces[j], pieces[i])) continue;
                // Of two equal pieces the later one goes.
                redundant = !contains(pieces[i], pieces[j]) || j < i;
            }
            for (std::size_t j = 0; j < free_.size() && !redundant; ++j) {
                redundant = contains(free_[j], pieces[i]);
            }
            if (!redundant) free_.push_back(pieces[i]);
        }
        if (choice_ == FreeRectChoice::ContactPoint) grid_.add(used);
    }

    int width_;
    int height_;
    FreeRectChoice choice_;
    std::vector<Rect> free_;
    ContactGrid grid_;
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

BinPlacements packMaxRectsPass(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                               bool allowRotation, FreeRectChoice choice, SortOrder order) {
    std::vector<std::size_t> sequence(sizes.size());
    std::iota(sequence.begin(), sequence.end(), std::size_t{0});
    std::stable_sort(sequence.begin(), sequence.end(), [&](std::size_t a, std::size_t b) {
        return sortKey(sizes[a], order) > sortKey(sizes[b], order);
    });

    BinPlacements placements(sizes.size());
    Bin bin(binWidth, binHeight, choice);
    for (const std::size_t index : sequence) {
        placements[index] = bin.insert(sizes[index], allowRotation);
    }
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

BinPlacements packMaxRects(const std::vector<PixelSize>& sizes, int binWidth, int binHeight,
                           bool allowRotation) {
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

    BinPlacements best;
    std::optional<Quality> bestQuality;
    for (const FreeRectChoice choice : kChoices) {
        for (const SortOrder order : kOrders) {
            BinPlacements result =
                packMaxRectsPass(sizes, binWidth, binHeight, allowRotation, choice, order);
            const Quality q = quality(result);
            if (!bestQuality || q > *bestQuality) {
                bestQuality = q;
                best = std::move(result);
            }
        }
    }
    return best;
}

}  // namespace vorlim
