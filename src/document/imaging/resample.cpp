/*
 * Scales an image with a Mitchell filter, or produces just a rectangle of the scaled result, in
 * two passes. filterRow filters a source row across into floats with colour premultiplied by
 * alpha; resampleMitchellRegion keeps those rows in a ring, adds them up with the vertical weights
 * and lets storePixel turn each sum back into straight alpha. An opacity flag travels beside each
 * filtered pixel, so that fully opaque areas skip the division by alpha. Running out of memory is
 * reported as nullopt.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// Four channels of one pixel in one register.
using Pixel4 = float __attribute__((vector_size(16)));

// a / 255 for every alpha; exactly 1 for 255, so opaque colour is carried unchanged.
const std::array<float, 256>& alphaUnits() {
    static const std::array<float, 256> units = [] {
        std::array<float, 256> table{};
        for (std::size_t a = 0; a < table.size(); ++a) table[a] = static_cast<float>(a) / 255.0f;
        return table;
    }();
    return units;
}

// Filters one source row across into `out` (columns of the region, four floats each), colour
// premultiplied by alpha. `opaque[c]` says whether every pixel column c reads is opaque.
void filterRow(const std::uint8_t* source, int sourceWidth, const AxisWeights& columns,
               int regionLeft, int regionWidth, std::vector<Pixel4>& sourceRow,
               std::vector<int>& seeThroughBefore, float* out, std::uint8_t* opaque) {
    const std::array<float, 256>& units = alphaUnits();
    int seeThrough = 0;
    for (int i = 0; i < sourceWidth; ++i) {
        const std::uint8_t* p = source + i * 4;
        const float unit = units[p[3]];
        // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding
        // into their neighbours. Alpha itself stays on the 0 to 255 scale: colour 200 at alpha 51
        // is stored as 40 and 51.
        sourceRow[static_cast<std::size_t>(i)] =
            Pixel4{p[0] * unit, p[1] * unit, p[2] * unit, static_cast<float>(p[3])};
        // Counts the non-opaque pixels before column i. Alphas 255, 128, 255, 255 give 0, 0, 1, 1,
        // 1; a window over columns 2 and 3 compares entry 4 with entry 2, both 1, and is known to
        // be opaque without a scan.
        seeThroughBefore[static_cast<std::size_t>(i)] = seeThrough;
        seeThrough += p[3] == 255 ? 0 : 1;
    }
    seeThroughBefore[static_cast<std::size_t>(sourceWidth)] = seeThrough;
    const auto stride = static_cast<std::size_t>(columns.stride);
    for (int c = 0; c < regionWidth; ++c) {
        // Weight slots are numbered from columns.first, whereas c counts from the region's left
        // edge.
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
        // out is a plain float pointer with no promise of 16-byte alignment, which a direct Pixel4
        // store would need.
        std::memcpy(out + c * 4, &sum, sizeof sum);
        const auto begin = static_cast<std::size_t>(columns.start[slot]);
        opaque[c] =
            seeThroughBefore[begin + static_cast<std::size_t>(count)] == seeThroughBefore[begin];
    }
}

// One filtered pixel back to straight alpha. Where only opaque pixels were read, the sums are
// the straight colour already and are kept bit for bit as they are.
void storePixel(const float* sum, bool opaque, std::uint8_t* dst) {
    if (opaque) {
        for (int k = 0; k < 4; ++k) dst[k] = toByte(sum[k]);
        return;
    }
    const float alpha = sum[3];
    dst[3] = toByte(alpha);
    // Undoes the premultiplication: a sum of 40 at alpha 51 is scaled by 255 / 51 = 5 back to 200.
    // Where alpha is zero or negative there is no colour to recover, so the factor 0 stores black
    // and avoids the division.
    const float unpremultiply = alpha > 0 ? 255.0f / alpha : 0.0f;
    for (int k = 0; k < 3; ++k) dst[k] = toByte(sum[k] * unpremultiply);
}

}  // namespace

// region is given in pixels of the scaled width by height image, not of the source.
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
        std::vector<std::uint8_t> opaqueRing(ringDepth * regionWidth);
        std::vector<Pixel4> sourceRow(static_cast<std::size_t>(source.width));
        std::vector<int> seeThroughBefore(static_cast<std::size_t>(source.width) + 1);
        std::vector<float> sum(rowFloats);
        std::vector<std::uint8_t> opaque(regionWidth);
        int nextRow = 0;

        for (int y = 0; y < region.height; ++y) {
            const auto slot = static_cast<std::size_t>(region.top + y - rows->first);
            const int begin = rows->start[slot];
            const int end = begin + rows->count[slot];
            // Window starts must not move backwards from one output row to the next, as older rows
            // get overwritten. With a ring of 4, rows 5 to 8 sit in slots 1, 2, 3 and 0; moving on
            // to rows 6 to 9 filters just row 9, into slot 1 over row 5. Source rows that lie
            // before begin and were not needed so far are skipped.
            nextRow = std::max(nextRow, begin);
            for (; nextRow < end; ++nextRow) {
                const std::size_t ringSlot = static_cast<std::size_t>(nextRow) % ringDepth;
                filterRow(source.row(nextRow), source.width, *columns, region.left, region.width,
                          sourceRow, seeThroughBefore, ring.data() + ringSlot * rowFloats,
                          opaqueRing.data() + ringSlot * regionWidth);
            }
            std::fill(sum.begin(), sum.end(), 0.0f);
            // An output pixel counts as opaque when its column window was opaque in each
            // contributing row, hence the start at 1 and the AND.
            std::fill(opaque.begin(), opaque.end(), std::uint8_t{1});
            for (int j = begin; j < end; ++j) {
                const std::uint8_t* rowOpaque =
                    opaqueRing.data() + static_cast<std::size_t>(j) % ringDepth * regionWidth;
                for (std::size_t c = 0; c < regionWidth; ++c) opaque[c] &= rowOpaque[c];
            }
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
            for (std::size_t c = 0; c < regionWidth; ++c) {
                storePixel(sum.data() + c * 4, opaque[c] != 0, dst + c * 4);
            }
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return result;
}

std::optional<Image> resampleMitchell(const Image& source, int width, int height) {
    // The Mitchell filter softens even at a scale of 1, so an unchanged size returns an exact
    // copy. That copy allocates, which is why it sits inside the try.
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
