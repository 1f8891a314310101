#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "image/image_ops.h"
#include "image/mitchell_weights.h"
#include "image/resample_region.h"

namespace vorlim {

namespace {

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Four channels of one pixel in one register.
using Pixel4 = float __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));

// Filters one source row across into `out` (columns of the region, four floats each), colour
// premultiplied by alpha.
void filterRow(const std::uint8_t* source, int sourceWidth, const AxisWeights& columns,
               int regionLeft, int regionWidth, std::vector<Pixel4>& sourceRow, float* out) {
    // 255 * (1 / 255.0f) rounds to exactly 1, so opaque colour is carried unchanged.
    constexpr float kPerAlpha = 1.0f / 255.0f;
    for (int i = 0; i < sourceWidth; ++i) {
        Bytes4 bytes;
        std::memcpy(&bytes, source + i * 4, sizeof bytes);
        const Pixel4 pixel = __builtin_convertvector(bytes, Pixel4);
        const float unit = pixel[3] * kPerAlpha;
        sourceRow[static_cast<std::size_t>(i)] = pixel * Pixel4{unit, unit, unit, 1.0f};
    }
    const auto stride = static_cast<std::size_t>(columns.stride);
    for (int c = 0; c < regionWidth; ++c) {
        const auto slot = static_cast<std::size_t>(regionLeft + c - columns.first);
        const float* w = columns.weights.data() + slot * stride;
        const Pixel4* p = sourceRow.data() + columns.start[slot];
        // Independent partial sums keep long shrinking windows from waiting on one adder.
        Pixel4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
        const int count = columns.count[slot];
        int t = 0;
        for (; t + 4 <= count; t += 4) {
            s0 += w[t] * p[t];
            s1 += w[t + 1] * p[t + 1];
            s2 += w[t + 2] * p[t + 2];
            s3 += w[t + 3] * p[t + 3];
        }
        for (; t < count; ++t) s0 += w[t] * p[t];
        const Pixel4 sum = (s0 + s1) + (s2 + s3);
        std::memcpy(out + c * 4, &sum, sizeof sum);
    }
}

// A row of filtered pixels back to straight alpha. Where the alpha comes out opaque the colour
// sums are kept as they are: for pixels that read only opaque pixels they are the straight
// colour already, bit for bit, and elsewhere dividing would change them by less than a level.
void storeRow(const float* sums, std::size_t width, std::uint8_t* dst) {
    for (std::size_t c = 0; c < width; ++c) {
        const float alpha = sums[c * 4 + 3];
        const bool opaque = alpha >= 254.5f && alpha <= 255.5f;
        const float unpremultiply = opaque ? 1.0f : alpha > 0 ? 255.0f / alpha : 0.0f;
        const float scale[4] = {unpremultiply, unpremultiply, unpremultiply, 1.0f};
        for (std::size_t k = 0; k < 4; ++k) dst[c * 4 + k] = toByte(sums[c * 4 + k] * scale[k]);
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
        const auto regionWidth = static_cast<std::size_t>(region.width);
        std::vector<float> ring(ringDepth * rowFloats);
        std::vector<Pixel4> sourceRow(static_cast<std::size_t>(source.width));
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
            auto ringRow = [&](int j) {
                return ring.data() + static_cast<std::size_t>(j) % ringDepth * rowFloats;
            };
            // Four source rows per sweep over the sum row.
            int j = begin;
            for (; j + 4 <= end; j += 4) {
                const float w0 = w[j - begin], w1 = w[j + 1 - begin], w2 = w[j + 2 - begin],
                            w3 = w[j + 3 - begin];
                const float *in0 = ringRow(j), *in1 = ringRow(j + 1), *in2 = ringRow(j + 2),
                            *in3 = ringRow(j + 3);
                for (std::size_t i = 0; i < rowFloats; ++i) {
                    sum[i] += (w0 * in0[i] + w1 * in1[i]) + (w2 * in2[i] + w3 * in3[i]);
                }
            }
            for (; j < end; ++j) {
                const float weight = w[j - begin];
                const float* in = ringRow(j);
                for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += weight * in[i];
            }
            std::uint8_t* dst = result->row(y);
            storeRow(sum.data(), regionWidth, dst);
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
