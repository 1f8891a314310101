#include "image/mipmap_level.h"

#include <algorithm>
#include <cstdint>

namespace vorlim {

int mipmapLevelCount(int width, int height) {
    int count = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++count;
    return count;
}

namespace {

// The source span [first, end) under pixel `at` of a side halved from `side`.
struct Span {
    int first;
    int end;
};

Span spanUnder(int at, int side, int halved) {
    const int first = std::min(2 * at, side - 1);
    return {first, at == halved - 1 ? side : first + 2};
}

}  // namespace

std::optional<Image> nextMipmapLevel(const Image& level, bool premultiplied) {
    const int width = std::max(1, level.width / 2);
    const int height = std::max(1, level.height / 2);
    std::optional<Image> next = Image::create(width, height);
    if (!next) return std::nullopt;
    for (int y = 0; y < height; ++y) {
        const Span rows = spanUnder(y, level.height, height);
        std::uint8_t* out = next->row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            const Span columns = spanUnder(x, level.width, width);
            std::uint64_t plain[4] = {0, 0, 0, 0};
            std::uint64_t weighted[3] = {0, 0, 0};
            for (int sy = rows.first; sy < rows.end; ++sy) {
                const std::uint8_t* p = level.row(sy) + static_cast<std::size_t>(columns.first) * 4;
                for (int sx = columns.first; sx < columns.end; ++sx, p += 4) {
                    for (int c = 0; c < 4; ++c) plain[c] += p[c];
                    for (int c = 0; c < 3; ++c) weighted[c] += std::uint64_t{p[c]} * p[3];
                }
            }
            const std::uint64_t count = static_cast<std::uint64_t>(rows.end - rows.first) *
                                        static_cast<std::uint64_t>(columns.end - columns.first);
            const std::uint64_t alphaSum = plain[3];
            for (int c = 0; c < 3; ++c) {
                const bool byAlpha = !premultiplied && alphaSum > 0;
                const std::uint64_t sum = byAlpha ? weighted[c] : plain[c];
                const std::uint64_t over = byAlpha ? alphaSum : count;
                out[c] = static_cast<std::uint8_t>((sum + over / 2) / over);
            }
            out[3] = static_cast<std::uint8_t>((alphaSum + count / 2) / count);
        }
    }
    return next;
}

}  // namespace vorlim
