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

std::uint32_t averaged(std::uint32_t evenSum, std::uint32_t oddSum, std::uint32_t total) {
    const std::uint32_t half = total / 2;
    auto lane = [&](std::uint32_t sum, int shift) {
        return (((sum >> shift) & 0xFFFF) + half) / total;
    };
    return (lane(oddSum, 16) << 24) | (lane(evenSum, 16) << 16) | (lane(oddSum, 0) << 8) |
           lane(evenSum, 0);
}

template <bool kUnitWeights>
void reduce(const PixelWords& canvas, const std::vector<Cover>& columns,
            const std::vector<Cover>& rows, const MutablePixelWords& out) {
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const Cover& down = rows[y];
        std::uint32_t* target = out.pixels + static_cast<std::ptrdiff_t>(y) * out.stride;
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Cover& across = columns[x];
            if (across.count == 0 || down.count == 0) continue;
            std::uint32_t even = 0, odd = 0;
            for (int j = 0; j < down.count; ++j) {
                const std::uint32_t* source =
                    canvas.pixels + (down.first + j) * canvas.stride + across.first;
                std::uint32_t rowEven = 0, rowOdd = 0;
                for (int i = 0; i < across.count; ++i) {
                    const std::uint32_t p = source[i];
                    if constexpr (kUnitWeights) {
                        rowEven += p & kEvenLanes;
                        rowOdd += (p >> 8) & kEvenLanes;
                    } else {
                        rowEven += (p & kEvenLanes) * across.weights[i];
                        rowOdd += ((p >> 8) & kEvenLanes) * across.weights[i];
                    }
                }
                even += rowEven * down.weights[j];
                odd += rowOdd * down.weights[j];
            }
            target[x] = averaged(even, odd, across.total * down.total);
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
        if (zoom.numerator == 1) {
            reduce<true>(canvas, columns, rows, target);
        } else {
            reduce<false>(canvas, columns, rows, target);
        }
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
