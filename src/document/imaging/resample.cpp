#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "document/imaging/image_ops.h"
#include "document/imaging/mitchell_weights.h"
#include "document/imaging/resample_region.h"

namespace vorlim {

namespace {

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Filters one source row across into `out` (columns of the region, four floats each).
void filterRow(const std::uint8_t* source, int sourceWidth, const AxisWeights& columns,
               int regionLeft, int regionWidth, std::vector<float>& sourceRow, float* out) {
    for (int i = 0; i < sourceWidth * 4; ++i) sourceRow[static_cast<std::size_t>(i)] = source[i];
    const auto stride = static_cast<std::size_t>(columns.stride);
    for (int c = 0; c < regionWidth; ++c) {
        const auto slot = static_cast<std::size_t>(regionLeft + c - columns.first);
        const float* w = columns.weights.data() + slot * stride;
        const float* p = sourceRow.data() + static_cast<std::size_t>(columns.start[slot]) * 4;
        float r = 0, g = 0, b = 0, a = 0;
        for (int t = 0; t < columns.count[slot]; ++t, p += 4) {
            r += w[t] * p[0];
            g += w[t] * p[1];
            b += w[t] * p[2];
            a += w[t] * p[3];
        }
        out[c * 4 + 0] = r;
        out[c * 4 + 1] = g;
        out[c * 4 + 2] = b;
        out[c * 4 + 3] = a;
    }
}

}  // namespace

std::optional<Image> resampleMitchellRegion(const Image& source, int width, int height,
                                            const PixelRect& region) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return std::nullopt;
    std::optional<Image> result = Image::create(region.width, region.height);
    if (!result) return std::nullopt;
    try {
        const auto columns = mitchellWeights(source.width, width, region.left, region.right());
        const auto rows = mitchellWeights(source.height, height, region.top, region.bottom());

        // Rows filtered across are kept in a ring just deep enough for one vertical window; each
        // source row is filtered once.
        const auto rowFloats = static_cast<std::size_t>(region.width) * 4;
        const auto ringDepth = static_cast<std::size_t>(rows->maxTaps());
        std::vector<float> ring(ringDepth * rowFloats);
        std::vector<float> sourceRow(static_cast<std::size_t>(source.width) * 4);
        std::vector<float> sum(rowFloats);
        int nextRow = 0;

        for (int y = 0; y < region.height; ++y) {
            const auto slot = static_cast<std::size_t>(region.top + y - rows->first);
            const int begin = rows->start[slot];
            const int end = begin + rows->count[slot];
            nextRow = std::max(nextRow, begin);
            for (; nextRow < end; ++nextRow) {
                float* out =
                    ring.data() + static_cast<std::size_t>(nextRow) % ringDepth * rowFloats;
                filterRow(source.row(nextRow), source.width, *columns, region.left, region.width,
                          sourceRow, out);
            }
            std::fill(sum.begin(), sum.end(), 0.0f);
            const float* w = rows->weights.data() + slot * ringDepth;
            for (int j = begin; j < end; ++j) {
                const float weight = w[j - begin];
                const float* in = ring.data() + static_cast<std::size_t>(j) % ringDepth * rowFloats;
                for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += weight * in[i];
            }
            std::uint8_t* dst = result->row(y);
            for (std::size_t i = 0; i < rowFloats; ++i) dst[i] = toByte(sum[i]);
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return result;
}

std::optional<Image> resampleMitchell(const Image& source, int width, int height) {
    if (width == source.width && height == source.height) {
        if (width <= 0 || height <= 0) return std::nullopt;
        try {
            return source;
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    return resampleMitchellRegion(source, width, height, {0, 0, width, height});
}

}  // namespace vorlim
