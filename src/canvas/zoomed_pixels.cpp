#include "canvas/zoomed_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorlim {

namespace {

// Two channels per 32-bit word, 16 bits apart: sums of up to 16 x 16 weighted pixels stay
// inside their lane, so four channels are summed with two additions.
constexpr std::uint32_t kEvenLanes = 0x00FF00FF;
constexpr int kMaxCover = 17;  // a 1/16 screen pixel spans 16 canvas pixels, 17 when unaligned

// The canvas pixels that one screen pixel covers along an axis, weighted by the covered part in
// units of 1/numerator canvas pixel.
struct Cover {
    int first = 0;
    int count = 0;
    std::uint32_t total = 0;
    std::uint8_t weights[kMaxCover] = {};
};

std::vector<Cover> coversAlong(int start, int length, int canvasLength, Zoom zoom) {
    const std::int64_t n = zoom.numerator, d = zoom.denominator;
    std::vector<Cover> covers(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        const std::int64_t low = (std::int64_t{start} + k) * d;
        const std::int64_t high = low + d;
        const std::int64_t last = std::min<std::int64_t>((high - 1) / n, canvasLength - 1);
        Cover& cover = covers[static_cast<std::size_t>(k)];
        cover.first = static_cast<int>(low / n);
        for (std::int64_t i = cover.first; i <= last && cover.count < kMaxCover; ++i) {
            const auto weight =
                static_cast<std::uint8_t>(std::min(high, (i + 1) * n) - std::max(low, i * n));
            cover.weights[cover.count++] = weight;
            cover.total += weight;
        }
    }
    return covers;
}

// Division by a pixel's total weight as a multiplication: exact for every sum a lane can hold
// (below 2^17 against a divisor of at most 256), and a division costs more than the sums do.
class LaneDivider {
  public:
    void setTotal(std::uint32_t total) {
        if (total == total_) return;
        total_ = total;
        factor_ = ((std::uint64_t{1} << kShift) + total - 1) / total;
    }
    std::uint32_t averaged(std::uint32_t evenSum, std::uint32_t oddSum) const {
        return (lane(oddSum, 16) << 24) | (lane(evenSum, 16) << 16) | (lane(oddSum, 0) << 8) |
               lane(evenSum, 0);
    }

  private:
    static constexpr int kShift = 40;
    std::uint32_t lane(std::uint32_t sum, int shift) const {
        const std::uint64_t rounded = ((sum >> shift) & 0xFFFF) + total_ / 2;
        return static_cast<std::uint32_t>((rounded * factor_) >> kShift);
    }
    std::uint32_t total_ = 0;
    std::uint64_t factor_ = 0;
};

// Row by row: the covered canvas rows are summed into per-column sums first (a straight pass
// over memory the compiler vectorises), then the columns of each screen pixel.
void reduce(const PixelWords& canvas, const std::vector<Cover>& columns,
            const std::vector<Cover>& rows, const MutablePixelWords& out) {
    const int firstColumn = columns.front().first;
    const int spanned = columns.back().first + columns.back().count - firstColumn;
    std::vector<std::uint32_t> evenSums(static_cast<std::size_t>(spanned));
    std::vector<std::uint32_t> oddSums(static_cast<std::size_t>(spanned));
    LaneDivider divider;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const Cover& down = rows[y];
        std::fill(evenSums.begin(), evenSums.end(), 0u);
        std::fill(oddSums.begin(), oddSums.end(), 0u);
        for (int j = 0; j < down.count; ++j) {
            const std::uint32_t* source =
                canvas.pixels + (down.first + j) * canvas.stride + firstColumn;
            const std::uint32_t weight = down.weights[j];
            for (int c = 0; c < spanned; ++c) {
                evenSums[static_cast<std::size_t>(c)] += (source[c] & kEvenLanes) * weight;
                oddSums[static_cast<std::size_t>(c)] += ((source[c] >> 8) & kEvenLanes) * weight;
            }
        }
        std::uint32_t* target = out.pixels + static_cast<std::ptrdiff_t>(y) * out.stride;
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Cover& across = columns[x];
            if (across.count == 0 || down.count == 0) continue;
            const auto offset = static_cast<std::size_t>(across.first - firstColumn);
            std::uint32_t even = 0, odd = 0;
            for (int i = 0; i < across.count; ++i) {
                even += evenSums[offset + static_cast<std::size_t>(i)] * across.weights[i];
                odd += oddSums[offset + static_cast<std::size_t>(i)] * across.weights[i];
            }
            divider.setTotal(across.total * down.total);
            target[x] = divider.averaged(even, odd);
        }
    }
}

void magnify(const PixelWords& canvas, Zoom zoom, const PixelRect& rect,
             const MutablePixelWords& out) {
    std::vector<int> columns(static_cast<std::size_t>(rect.width));
    for (int k = 0; k < rect.width; ++k) {
        columns[static_cast<std::size_t>(k)] = canvasPixelAt(rect.left + k, 0, zoom);
    }
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* source =
            canvas.pixels + canvasPixelAt(rect.top + y, 0, zoom) * canvas.stride;
        std::uint32_t* target = out.pixels + y * out.stride;
        for (int x = 0; x < rect.width; ++x)
            target[x] = source[columns[static_cast<std::size_t>(x)]];
    }
}

}  // namespace

void showZoomed(const PixelWords& canvas, Zoom zoom, const PixelRect& zoomedRect,
                const MutablePixelWords& out) {
    const PixelRect zoomedCanvas{0, 0, zoomedLength(canvas.width, zoom),
                                 zoomedLength(canvas.height, zoom)};
    const PixelRect rect =
        zoomedRect.intersected(zoomedCanvas)
            .intersected({zoomedRect.left, zoomedRect.top, out.width, out.height});
    if (rect.empty()) return;
    const MutablePixelWords target{
        out.pixels + (rect.top - zoomedRect.top) * out.stride + (rect.left - zoomedRect.left),
        rect.width, rect.height, out.stride};

    if (zoom.reduces()) {
        const std::vector<Cover> columns = coversAlong(rect.left, rect.width, canvas.width, zoom);
        const std::vector<Cover> rows = coversAlong(rect.top, rect.height, canvas.height, zoom);
        reduce(canvas, columns, rows, target);
    } else if (zoom.magnifies()) {
        magnify(canvas, zoom, rect, target);
    } else {
        for (int y = 0; y < rect.height; ++y) {
            std::memcpy(target.pixels + y * target.stride,
                        canvas.pixels + (rect.top + y) * canvas.stride + rect.left,
                        static_cast<std::size_t>(rect.width) * sizeof(std::uint32_t));
        }
    }
}

}  // namespace vorlim
