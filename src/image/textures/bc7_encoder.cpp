// BC7: every mode a block can use is tried, the best kept. Each subset's endpoints start on the
// principal axis of its pixels, then alternate between choosing indices and the least-squares
// endpoints for them; every p-bit choice is tried at each step. Partitioned modes fully fit only
// the partitions that a cheap unquantized estimate ranks best.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "image/textures/bc7_tables.h"
#include "image/textures/block_encoders.h"

namespace vorlim {

namespace {

using bc7::kModes;
using bc7::Mode;

enum class Pbits { None, PerEndpoint, Shared };

struct Pixels {
    int c[16][4];
    int count = 0;
};

struct SubsetRules {
    int firstChannel;
    int endChannel;
    int bits[4];  // stored bits per channel, the p-bit not counted
    Pbits pbits;
    int indexBits;
    bool opaque;  // the alpha endpoints must decode to 255
};

struct Fit {
    int q[2][4] = {};
    int p[2] = {};
    int index[16] = {};
    long error = std::numeric_limits<long>::max();
};

int expand(int value, int bits) {
    return bits >= 8 ? value : (value << (8 - bits)) | (value >> (2 * bits - 8));
}

// The stored value nearest to `v` with `bits` bits and p-bit `p` (-1: none); its 8-bit value
// through `decoded`.
int quantize(float v, int bits, int p, int& decoded) {
    const int total = p < 0 ? bits : bits + 1;
    const int top = (1 << bits) - 1;
    const float scaled = v / 255.0f * static_cast<float>((1 << total) - 1);
    const int guess =
        static_cast<int>(std::lround(p < 0 ? scaled : (scaled - static_cast<float>(p)) / 2.0f));
    int best = 0;
    int bestError = 1 << 30;
    for (int q = std::max(0, guess - 1); q <= std::min(top, guess + 1); ++q) {
        const int value = expand(p < 0 ? q : (q << 1) | p, total);
        const int error = std::abs(static_cast<int>(std::lround(v)) - value);
        if (error < bestError) {
            bestError = error;
            best = q;
            decoded = value;
        }
    }
    return best;
}

// Nearest palette entries for every pixel; the summed squared error.
long assignIndices(const Pixels& px, const SubsetRules& rules, const int ends[2][4], int* index) {
    const int levels = 1 << rules.indexBits;
    const int* w = bc7::weightsFor(rules.indexBits);
    int palette[16][4];
    for (int i = 0; i < levels; ++i) {
        for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
            palette[i][c] = ((64 - w[i]) * ends[0][c] + w[i] * ends[1][c] + 32) >> 6;
        }
    }
    // The nearest entry is found from the pixel's place along the endpoints' line, then checked
    // against its neighbours: the weights are not quite evenly spaced.
    long along[4] = {};
    long length = 0;
    for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
        along[c] = ends[1][c] - ends[0][c];
        length += along[c] * along[c];
    }
    long total = 0;
    for (int k = 0; k < px.count; ++k) {
        int guess = 0;
        if (length > 0) {
            long dot = 0;
            for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
                dot += (px.c[k][c] - ends[0][c]) * along[c];
            }
            guess = static_cast<int>(
                std::lround(static_cast<double>(dot) * (levels - 1) / static_cast<double>(length)));
            guess = std::clamp(guess, 0, levels - 1);
        }
        int best = guess;
        long bestError = std::numeric_limits<long>::max();
        for (int i = std::max(0, guess - 1); i <= std::min(levels - 1, guess + 1); ++i) {
            long e = 0;
            for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
                const int d = palette[i][c] - px.c[k][c];
                e += d * d;
            }
            if (e < bestError) {
                bestError = e;
                best = i;
            }
        }
        index[k] = best;
        total += bestError;
    }
    return total;
}

// Quantizes float endpoints with each allowed p-bit pair and keeps the best into `best`.
void tryEndpoints(const Pixels& px, const SubsetRules& rules, const float ends[2][4], Fit& best) {
    int pairs[4][2] = {{-1, -1}};
    int pairCount = 1;
    if (rules.pbits == Pbits::PerEndpoint) {
        if (rules.opaque) {
            pairs[0][0] = pairs[0][1] = 1;
        } else {
            const int all[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
            std::memcpy(pairs, all, sizeof all);
            pairCount = 4;
        }
    } else if (rules.pbits == Pbits::Shared) {
        pairs[0][0] = pairs[0][1] = 0;
        pairs[1][0] = pairs[1][1] = 1;
        pairCount = 2;
    }
    for (int pair = 0; pair < pairCount; ++pair) {
        Fit fit;
        int decoded[2][4] = {};
        for (int e = 0; e < 2; ++e) {
            fit.p[e] = pairs[pair][e];
            for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
                const float v = rules.opaque && c == 3 ? 255.0f : ends[e][c];
                fit.q[e][c] = quantize(v, rules.bits[c], fit.p[e], decoded[e][c]);
            }
        }
        fit.error = assignIndices(px, rules, decoded, fit.index);
        if (fit.error < best.error) best = fit;
    }
}

// The endpoints that fit the pixels best in the least-squares sense for the indices of `fit`.
bool leastSquares(const Pixels& px, const SubsetRules& rules, const Fit& fit, float ends[2][4]) {
    const int* w = bc7::weightsFor(rules.indexBits);
    double a = 0, b = 0, cc = 0;
    double x0[4] = {}, x1[4] = {};
    for (int k = 0; k < px.count; ++k) {
        const double t = w[fit.index[k]] / 64.0;
        a += (1 - t) * (1 - t);
        b += t * (1 - t);
        cc += t * t;
        for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
            x0[c] += (1 - t) * px.c[k][c];
            x1[c] += t * px.c[k][c];
        }
    }
    const double det = a * cc - b * b;
    if (std::abs(det) < 1e-9) return false;
    for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
        ends[0][c] = static_cast<float>(std::clamp((cc * x0[c] - b * x1[c]) / det, 0.0, 255.0));
        ends[1][c] = static_cast<float>(std::clamp((a * x1[c] - b * x0[c]) / det, 0.0, 255.0));
    }
    return true;
}

// The two ends of the pixels' spread along their principal axis.
void principalEnds(const Pixels& px, int first, int end, float ends[2][4]) {
    float mean[4] = {};
    for (int k = 0; k < px.count; ++k) {
        for (int c = first; c < end; ++c) mean[c] += static_cast<float>(px.c[k][c]);
    }
    for (int c = first; c < end; ++c) mean[c] /= static_cast<float>(px.count);
    float cov[4][4] = {};
    for (int k = 0; k < px.count; ++k) {
        for (int i = first; i < end; ++i) {
            for (int j = first; j < end; ++j) {
                cov[i][j] += (static_cast<float>(px.c[k][i]) - mean[i]) *
                             (static_cast<float>(px.c[k][j]) - mean[j]);
            }
        }
    }
    float axis[4] = {};
    for (int c = first; c < end; ++c) axis[c] = 1.0f;
    for (int iteration = 0; iteration < 6; ++iteration) {
        float next[4] = {};
        float length = 0;
        for (int i = first; i < end; ++i) {
            for (int j = first; j < end; ++j) next[i] += cov[i][j] * axis[j];
            length = std::max(length, std::abs(next[i]));
        }
        if (length < 1e-6f) break;
        for (int c = first; c < end; ++c) axis[c] = next[c] / length;
    }
    float norm = 0;
    for (int c = first; c < end; ++c) norm += axis[c] * axis[c];
    norm = std::sqrt(norm);
    for (int c = first; c < end; ++c) axis[c] /= norm > 0 ? norm : 1.0f;
    float lo = 0, hi = 0;
    for (int k = 0; k < px.count; ++k) {
        float t = 0;
        for (int c = first; c < end; ++c) t += (static_cast<float>(px.c[k][c]) - mean[c]) * axis[c];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    for (int c = first; c < end; ++c) {
        ends[0][c] = std::clamp(mean[c] + axis[c] * lo, 0.0f, 255.0f);
        ends[1][c] = std::clamp(mean[c] + axis[c] * hi, 0.0f, 255.0f);
    }
}

// Each stored endpoint value one step up and down, kept where the error falls: rounding each
// channel alone is not the best joint choice.
void nudgeEndpoints(const Pixels& px, const SubsetRules& rules, Fit& best) {
    bool improved = true;
    for (int pass = 0; pass < 2 && improved && best.error > 0; ++pass) {
        improved = false;
        for (int e = 0; e < 2; ++e) {
            for (int c = rules.firstChannel; c < rules.endChannel; ++c) {
                if (rules.opaque && c == 3) continue;
                for (int step : {-1, 1}) {
                    Fit trial = best;
                    trial.q[e][c] += step;
                    if (trial.q[e][c] < 0 || trial.q[e][c] >= (1 << rules.bits[c])) continue;
                    int decoded[2][4] = {};
                    for (int k = 0; k < 2; ++k) {
                        for (int ch = rules.firstChannel; ch < rules.endChannel; ++ch) {
                            const int q = trial.q[k][ch];
                            const int p = trial.p[k];
                            decoded[k][ch] = p < 0 ? expand(q, rules.bits[ch])
                                                   : expand((q << 1) | p, rules.bits[ch] + 1);
                        }
                    }
                    trial.error = assignIndices(px, rules, decoded, trial.index);
                    if (trial.error < best.error) {
                        best = trial;
                        improved = true;
                    }
                }
            }
        }
    }
}

Fit fitSubset(const Pixels& px, const SubsetRules& rules, int refinements) {
    Fit best;
    float ends[2][4] = {};
    principalEnds(px, rules.firstChannel, rules.endChannel, ends);
    tryEndpoints(px, rules, ends, best);
    for (int r = 0; r < refinements && best.error > 0; ++r) {
        const long before = best.error;
        if (!leastSquares(px, rules, best, ends)) break;
        tryEndpoints(px, rules, ends, best);
        if (best.error >= before) break;
    }
    return best;
}

// A squared-error estimate of a partition: each subset's pixels against `levels` evenly spaced,
// unquantized points on their principal axis.
float estimatePartition(const int block[16][4], int subsets, int partition, int channels,
                        int levels) {
    float total = 0;
    for (int s = 0; s < subsets; ++s) {
        Pixels px;
        for (int t = 0; t < 16; ++t) {
            if (bc7::subsetOf(subsets, partition, t) != s) continue;
            std::copy_n(block[t], 4, px.c[px.count++]);
        }
        if (px.count == 0) continue;
        float lo[4], hi[4];
        // The box's diagonal stands in for the principal axis, its direction taken from how
        // the channels vary together.
        float mean[4] = {};
        for (int c = 0; c < channels; ++c) {
            lo[c] = 255;
            hi[c] = 0;
            for (int k = 0; k < px.count; ++k) {
                lo[c] = std::min(lo[c], static_cast<float>(px.c[k][c]));
                hi[c] = std::max(hi[c], static_cast<float>(px.c[k][c]));
                mean[c] += static_cast<float>(px.c[k][c]) / static_cast<float>(px.count);
            }
        }
        for (int c = 1; c < channels; ++c) {
            float covariance = 0;
            for (int k = 0; k < px.count; ++k) {
                covariance += (static_cast<float>(px.c[k][0]) - mean[0]) *
                              (static_cast<float>(px.c[k][c]) - mean[c]);
            }
            if (covariance < 0) std::swap(lo[c], hi[c]);
        }
        float axis[4];
        float length = 0;
        for (int c = 0; c < channels; ++c) {
            axis[c] = hi[c] - lo[c];
            length += axis[c] * axis[c];
        }
        for (int k = 0; k < px.count; ++k) {
            float t = 0;
            if (length > 0) {
                for (int c = 0; c < channels; ++c) {
                    t += (static_cast<float>(px.c[k][c]) - lo[c]) * axis[c];
                }
                t = std::clamp(t / length, 0.0f, 1.0f);
            }
            t = std::round(t * static_cast<float>(levels - 1)) / static_cast<float>(levels - 1);
            float best = 0;
            for (int c = 0; c < channels; ++c) {
                const float d = lo[c] + axis[c] * t - static_cast<float>(px.c[k][c]);
                best += d * d;
            }
            total += best;
        }
    }
    return total;
}

// The `count` partitions of the first `available` that the estimate ranks best, best first.
std::array<int, 64> rankPartitions(const int block[16][4], int subsets, int available, int channels,
                                   int levels) {
    std::array<float, 64> estimate{};
    std::array<int, 64> order{};
    for (int p = 0; p < available; ++p) {
        estimate[p] = estimatePartition(block, subsets, p, channels, levels);
        order[p] = p;
    }
    std::stable_sort(order.begin(), order.begin() + available,
                     [&](int a, int b) { return estimate[a] < estimate[b]; });
    return order;
}

class BitWriter {
  public:
    explicit BitWriter(std::uint8_t* out) : out_(out) { std::memset(out, 0, 16); }
    void put(unsigned value, int bits) {
        for (int i = 0; i < bits; ++i, ++at_) {
            if ((value >> i) & 1) out_[at_ / 8] |= static_cast<std::uint8_t>(1 << (at_ % 8));
        }
    }

  private:
    std::uint8_t* out_;
    int at_ = 0;
};

// One candidate encoding of a block in one mode.
struct Candidate {
    int mode = -1;
    int partition = 0;
    int rotation = 0;
    int selector = 0;
    Fit subsets[3];
    Fit alpha;                // modes 4 and 5: the scalar channel's own endpoints and indices
    int texelIndex[16] = {};  // per texel, into its subset's palette
    int alphaIndex[16] = {};
    long error = std::numeric_limits<long>::max();
};

// Flips a subset's endpoints where its anchor texel's index has its top bit set, which the
// format leaves implicit as 0.
void fixAnchor(Fit& fit, int* texelIndex, const int* texels, int count, int anchorTexel,
               int indexBits) {
    const int top = (1 << indexBits) - 1;
    if (texelIndex[anchorTexel] <= top / 2) return;
    for (int c = 0; c < 4; ++c) std::swap(fit.q[0][c], fit.q[1][c]);
    std::swap(fit.p[0], fit.p[1]);
    for (int k = 0; k < count; ++k) texelIndex[texels[k]] = top - texelIndex[texels[k]];
}

void writeCandidate(Candidate& cand, std::uint8_t* out) {
    const Mode& m = kModes[cand.mode];
    int texels[3][16];
    int counts[3] = {};
    for (int t = 0; t < 16; ++t) {
        const int s = bc7::subsetOf(m.subsets, cand.partition, t);
        texels[s][counts[s]++] = t;
    }
    const bool separateAlpha = m.secondIndexBits > 0;
    // Mode 4 with the selector set keeps the colour's indices in the 3-bit set.
    const int colourBits = separateAlpha && cand.selector ? m.secondIndexBits : m.indexBits;
    const int alphaBits = separateAlpha && cand.selector ? m.indexBits : m.secondIndexBits;
    for (int s = 0; s < m.subsets; ++s) {
        fixAnchor(cand.subsets[s], cand.texelIndex, texels[s], counts[s],
                  bc7::anchorOf(m.subsets, cand.partition, s), colourBits);
    }
    if (separateAlpha) {
        const int all[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        Fit& a = cand.alpha;
        const int top = (1 << alphaBits) - 1;
        if (cand.alphaIndex[0] > top / 2) {
            std::swap(a.q[0][3], a.q[1][3]);
            for (int t : all) cand.alphaIndex[t] = top - cand.alphaIndex[t];
        }
    }

    BitWriter bits(out);
    bits.put(1u << cand.mode, cand.mode + 1);
    bits.put(static_cast<unsigned>(cand.partition), m.partitionBits);
    bits.put(static_cast<unsigned>(cand.rotation), m.rotationBits);
    bits.put(static_cast<unsigned>(cand.selector), m.selectorBits);
    for (int c = 0; c < 3; ++c) {
        for (int s = 0; s < m.subsets; ++s) {
            bits.put(static_cast<unsigned>(cand.subsets[s].q[0][c]), m.colourBits);
            bits.put(static_cast<unsigned>(cand.subsets[s].q[1][c]), m.colourBits);
        }
    }
    if (m.alphaBits > 0) {
        for (int s = 0; s < m.subsets; ++s) {
            const Fit& f = separateAlpha ? cand.alpha : cand.subsets[s];
            bits.put(static_cast<unsigned>(f.q[0][3]), m.alphaBits);
            bits.put(static_cast<unsigned>(f.q[1][3]), m.alphaBits);
        }
    }
    for (int s = 0; s < m.subsets; ++s) {
        if (m.endpointPbits) {
            bits.put(static_cast<unsigned>(cand.subsets[s].p[0]), 1);
            bits.put(static_cast<unsigned>(cand.subsets[s].p[1]), 1);
        } else if (m.sharedPbits) {
            bits.put(static_cast<unsigned>(cand.subsets[s].p[0]), 1);
        }
    }
    const int* first = separateAlpha && cand.selector ? cand.alphaIndex : cand.texelIndex;
    const int* second = separateAlpha && cand.selector ? cand.texelIndex : cand.alphaIndex;
    for (int t = 0; t < 16; ++t) {
        const int s = bc7::subsetOf(m.subsets, cand.partition, t);
        const bool anchor = t == bc7::anchorOf(m.subsets, cand.partition, s);
        bits.put(static_cast<unsigned>(first[t]), m.indexBits - (anchor ? 1 : 0));
    }
    if (separateAlpha) {
        for (int t = 0; t < 16; ++t) {
            bits.put(static_cast<unsigned>(second[t]), m.secondIndexBits - (t == 0 ? 1 : 0));
        }
    }
}

struct Search {
    const int (*block)[4];
    bool opaque;
    int refinements;
};

SubsetRules jointRules(const Search& search, int mode) {
    const Mode& m = kModes[mode];
    const bool hasAlphaBits = m.alphaBits > 0;
    return {0,
            hasAlphaBits ? 4 : 3,
            {m.colourBits, m.colourBits, m.colourBits, m.alphaBits},
            m.endpointPbits ? Pbits::PerEndpoint
            : m.sharedPbits ? Pbits::Shared
                            : Pbits::None,
            m.indexBits,
            hasAlphaBits && search.opaque};
}

// The pixels of subset `s`, and which texel each is.
Pixels subsetPixels(const Search& search, int subsets, int partition, int s, int* texels) {
    Pixels px;
    for (int t = 0; t < 16; ++t) {
        if (bc7::subsetOf(subsets, partition, t) != s) continue;
        texels[px.count] = t;
        std::copy_n(search.block[t], 4, px.c[px.count++]);
    }
    return px;
}

// Modes 0, 1, 2, 3, 6 and 7: every channel on the subset's one line.
Candidate tryJointMode(const Search& search, int mode, int partition) {
    const Mode& m = kModes[mode];
    Candidate cand;
    cand.mode = mode;
    cand.partition = partition;
    cand.error = 0;
    const bool hasAlphaBits = m.alphaBits > 0;
    const SubsetRules rules = jointRules(search, mode);
    for (int s = 0; s < m.subsets; ++s) {
        int texels[16];
        const Pixels px = subsetPixels(search, m.subsets, partition, s, texels);
        cand.subsets[s] = fitSubset(px, rules, search.refinements);
        cand.error += cand.subsets[s].error;
        for (int k = 0; k < px.count; ++k) cand.texelIndex[texels[k]] = cand.subsets[s].index[k];
    }
    // Without alpha bits the mode decodes alpha as 255.
    if (!hasAlphaBits) {
        for (int t = 0; t < 16; ++t) {
            const long d = 255 - search.block[t][3];
            cand.error += d * d;
        }
    }
    return cand;
}

SubsetRules separateColourRules(int mode, int indexBits) {
    const Mode& m = kModes[mode];
    return {0, 3, {m.colourBits, m.colourBits, m.colourBits, 0}, Pbits::None, indexBits, false};
}

SubsetRules separateAlphaRules(const Search& search, int mode, int rotation, int indexBits) {
    return {3,           4,         {0, 0, 0, kModes[mode].alphaBits},
            Pbits::None, indexBits, rotation == 0 && search.opaque};
}

// Modes 4 and 5: colour and one scalar channel apart, the scalar swapped into alpha by
// `rotation`.
Candidate trySeparateMode(const Search& search, int mode, int rotation, int selector) {
    const Mode& m = kModes[mode];
    Candidate cand;
    cand.mode = mode;
    cand.rotation = rotation;
    cand.selector = selector;
    Pixels px;
    px.count = 16;
    for (int t = 0; t < 16; ++t) {
        std::copy_n(search.block[t], 4, px.c[t]);
        if (rotation > 0) std::swap(px.c[t][rotation - 1], px.c[t][3]);
    }
    const int colourIndexBits = selector ? m.secondIndexBits : m.indexBits;
    const int alphaIndexBits = selector ? m.indexBits : m.secondIndexBits;
    const SubsetRules colour = separateColourRules(mode, colourIndexBits);
    const SubsetRules alpha = separateAlphaRules(search, mode, rotation, alphaIndexBits);
    cand.subsets[0] = fitSubset(px, colour, search.refinements);
    cand.alpha = fitSubset(px, alpha, search.refinements);
    cand.error = cand.subsets[0].error + cand.alpha.error;
    std::copy_n(cand.subsets[0].index, 16, cand.texelIndex);
    std::copy_n(cand.alpha.index, 16, cand.alphaIndex);
    return cand;
}

// The chosen candidate's endpoints nudged (nudgeEndpoints), too costly for every candidate.
void polish(const Search& search, Candidate& cand) {
    const Mode& m = kModes[cand.mode];
    if (m.secondIndexBits > 0) {
        Pixels px;
        px.count = 16;
        for (int t = 0; t < 16; ++t) {
            std::copy_n(search.block[t], 4, px.c[t]);
            if (cand.rotation > 0) std::swap(px.c[t][cand.rotation - 1], px.c[t][3]);
        }
        const int colourBits = cand.selector ? m.secondIndexBits : m.indexBits;
        const int alphaBits = cand.selector ? m.indexBits : m.secondIndexBits;
        nudgeEndpoints(px, separateColourRules(cand.mode, colourBits), cand.subsets[0]);
        nudgeEndpoints(px, separateAlphaRules(search, cand.mode, cand.rotation, alphaBits),
                       cand.alpha);
        std::copy_n(cand.subsets[0].index, 16, cand.texelIndex);
        std::copy_n(cand.alpha.index, 16, cand.alphaIndex);
        return;
    }
    const SubsetRules rules = jointRules(search, cand.mode);
    for (int s = 0; s < m.subsets; ++s) {
        int texels[16];
        const Pixels px = subsetPixels(search, m.subsets, cand.partition, s, texels);
        nudgeEndpoints(px, rules, cand.subsets[s]);
        for (int k = 0; k < px.count; ++k) cand.texelIndex[texels[k]] = cand.subsets[s].index[k];
    }
}

void keepBetter(Candidate& best, Candidate&& cand) {
    if (cand.error < best.error) best = std::move(cand);
}

}  // namespace

void encodeBc7Block(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out) {
    int block[16][4];
    bool opaque = true;
    bool constant[4] = {true, true, true, true};
    for (int t = 0; t < 16; ++t) {
        for (int c = 0; c < 4; ++c) {
            block[t][c] = rgba[t * 4 + c];
            constant[c] = constant[c] && block[t][c] == block[0][c];
        }
        opaque = opaque && block[t][3] == 255;
    }
    const int tried = quality == TextureQuality::Fast     ? 1
                      : quality == TextureQuality::Medium ? 4
                                                          : 16;
    const Search search{block, opaque,
                        quality == TextureQuality::Fast     ? 1
                        : quality == TextureQuality::Medium ? 2
                                                            : 4};

    // A block that mode 6 already keeps to about one level per channel gains nothing visible
    // from the partitioned modes.
    const long closeEnough = 16 * 4;
    // Under a third of a level per channel and pixel: no other mode does visibly better.
    const long exactEnough = 16;
    Candidate best = tryJointMode(search, 6, 0);
    // Rotations move a colour channel into the separately indexed scalar: worth it where alpha
    // is uniform and one colour channel varies apart from the others.
    const int rotations = quality == TextureQuality::Fast ? 1 : 4;
    for (int rotation = 0; rotation < rotations && best.error > exactEnough; ++rotation) {
        // A channel that is constant gains nothing from indices of its own.
        if (rotation > 0 && constant[rotation - 1]) continue;
        keepBetter(best, trySeparateMode(search, 5, rotation, 0));
        if (quality != TextureQuality::Fast) {
            keepBetter(best, trySeparateMode(search, 4, rotation, 0));
            keepBetter(best, trySeparateMode(search, 4, rotation, 1));
        }
    }
    if (best.error > closeEnough) {
        const int channels = opaque ? 3 : 4;
        const std::array<int, 64> two = rankPartitions(block, 2, 64, channels, opaque ? 8 : 4);
        for (int i = 0; i < tried; ++i) {
            if (opaque) {
                keepBetter(best, tryJointMode(search, 1, two[i]));
                keepBetter(best, tryJointMode(search, 3, two[i]));
            } else {
                keepBetter(best, tryJointMode(search, 7, two[i]));
            }
        }
    }
    if (opaque && best.error > closeEnough && quality != TextureQuality::Fast) {
        const std::array<int, 64> three = rankPartitions(block, 3, 64, 3, 4);
        const int threeTried = std::max(1, tried / 2);
        for (int i = 0; i < threeTried; ++i) keepBetter(best, tryJointMode(search, 2, three[i]));
        const std::array<int, 64> sixteen = rankPartitions(block, 3, 16, 3, 8);
        for (int i = 0; i < threeTried; ++i) keepBetter(best, tryJointMode(search, 0, sixteen[i]));
    }
    if (quality != TextureQuality::Fast) polish(search, best);
    writeCandidate(best, out);
}

}  // namespace vorlim
