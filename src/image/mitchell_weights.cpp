#include "image/mitchell_weights.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/image.h"

namespace vorlim {

namespace {

constexpr std::size_t kCachedTables = 16;

struct CachedTable {
    int sourceLength;
    int targetLength;
    std::shared_ptr<const AxisWeights> table;
};

std::shared_ptr<const AxisWeights> computeWeights(int sourceLength, int targetLength, int from,
                                                  int to) {
    const double ratio = static_cast<double>(sourceLength) / targetLength;
    const double scale = std::max(ratio, 1.0);
    const double support = 2.0 * scale;
    const auto stride = static_cast<int>(std::ceil(2.0 * support)) + 2;

    auto table = std::make_shared<AxisWeights>();
    const auto n = static_cast<std::size_t>(to - from);
    table->first = from;
    table->stride = stride;
    table->start.resize(n);
    table->count.resize(n);
    table->weights.assign(n * static_cast<std::size_t>(stride), 0.0f);
    std::vector<double> raw(static_cast<std::size_t>(stride));
    for (int i = from; i < to; ++i) {
        // Centres measured from the left edge: target pixel i covers [i, i + 1) * ratio.
        const double centre = (i + 0.5) * ratio;
        int begin = static_cast<int>(std::max(std::floor(centre - support + 0.5), 0.0));
        int end = static_cast<int>(
            std::min(std::floor(centre + support + 0.5), static_cast<double>(sourceLength)));
        end = std::min(end, begin + stride);
        double sum = 0.0;
        for (int j = begin; j < end; ++j) {
            const double w = mitchellKernel((j + 0.5 - centre) / scale);
            raw[static_cast<std::size_t>(j - begin)] = w;
            sum += w;
        }
        // Taps that fall outside the source are left out and the rest renormalised.
        while (end > begin && raw[static_cast<std::size_t>(end - 1 - begin)] == 0.0) --end;
        int skip = 0;
        while (begin + skip < end && raw[static_cast<std::size_t>(skip)] == 0.0) ++skip;
        const auto slot = static_cast<std::size_t>(i - from);
        table->start[slot] = begin + skip;
        table->count[slot] = end - begin - skip;
        float* out = table->weights.data() + slot * static_cast<std::size_t>(stride);
        for (int j = skip; j < end - begin; ++j) {
            out[j - skip] = static_cast<float>(raw[static_cast<std::size_t>(j)] / sum);
        }
    }
    return table;
}

}  // namespace

double mitchellKernel(double t) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    t = std::fabs(t);
    if (t < 1.0) {
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) /
               6.0;
    }
    if (t < 2.0) {
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t +
                (8 * B + 24 * C)) /
               6.0;
    }
    return 0.0;
}

std::shared_ptr<const AxisWeights> mitchellWeights(int sourceLength, int targetLength, int from,
                                                   int to) {
    // Tables for huge targets (a sprite scaled far beyond any canvas) are built for the visible
    // part only.
    if (targetLength > kMaxImageSide) return computeWeights(sourceLength, targetLength, from, to);

    thread_local std::vector<CachedTable> cache;
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const CachedTable& c) {
        return c.sourceLength == sourceLength && c.targetLength == targetLength;
    });
    if (hit == cache.end()) {
        if (cache.size() == kCachedTables) cache.pop_back();
        cache.insert(cache.begin(), {sourceLength, targetLength,
                                     computeWeights(sourceLength, targetLength, 0, targetLength)});
    } else if (hit != cache.begin()) {
        std::rotate(cache.begin(), hit, hit + 1);
    }
    return cache.front().table;
}

}  // namespace vorlim
