#include "document/nine_slice_stretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorlim {

namespace {

// The nearest of `from` source pixels for target pixel `at` of `to`, from 0.
int nearest(std::int64_t at, std::int64_t to, std::int64_t from) {
    return static_cast<int>(((2 * at + 1) * from) / (2 * to));
}

// For each target pixel along one axis, the source pixel it shows, or -1 for none.
std::vector<int> axisMap(int target, int source, long long low, long long high) {
    low = std::clamp<long long>(low, 0, source);
    high = std::clamp<long long>(high, 0, source - low);
    const std::int64_t middle = source - low - high;
    std::vector<int> map(static_cast<std::size_t>(target), -1);
    std::int64_t lowShown = low;
    std::int64_t highShown = high;
    if (low + high > target) {
        lowShown = (low * target) / (low + high);
        highShown = target - lowShown;
    }
    const std::int64_t middleShown = target - lowShown - highShown;
    for (std::int64_t x = 0; x < target; ++x) {
        int from = -1;
        if (x < lowShown) {
            from = nearest(x, lowShown, low);
        } else if (x >= target - highShown) {
            from = static_cast<int>(source - high +
                                    nearest(x - (target - highShown), highShown, high));
        } else if (middle > 0) {
            from = static_cast<int>(low + nearest(x - lowShown, middleShown, middle));
        }
        map[static_cast<std::size_t>(x)] = from;
    }
    return map;
}

}  // namespace

std::optional<Image> stretchNineSlice(const Image& picture, const AtlasInsets& borders, int width,
                                      int height) {
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return std::nullopt;
    std::optional<Image> out = Image::create(width, height);
    if (!out) return std::nullopt;
    const std::vector<int> columns = axisMap(width, picture.width, borders.left, borders.right);
    const std::vector<int> rows = axisMap(height, picture.height, borders.top, borders.bottom);
    for (int y = 0; y < height; ++y) {
        const int from = rows[static_cast<std::size_t>(y)];
        if (from < 0) continue;
        const std::uint8_t* source = picture.row(from);
        std::uint8_t* target = out->row(y);
        for (int x = 0; x < width; ++x) {
            const int column = columns[static_cast<std::size_t>(x)];
            if (column < 0) continue;
            std::memcpy(target + static_cast<std::size_t>(x) * 4,
                        source + static_cast<std::size_t>(column) * 4, 4);
        }
    }
    return out;
}

}  // namespace vorlim
