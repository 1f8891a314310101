// ETC2 colour blocks (the two ETC1 modes, T, H and planar: each tried, the best kept) and the
// EAC alpha blocks of an RGBA page. Texels are numbered down the columns, as the format does.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/textures/block_encoders.h"

namespace vorlim {

namespace {

constexpr int kModifiers[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};
constexpr int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
constexpr int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

using Colour = std::array<int, 3>;
using Texels = std::array<Colour, 16>;  // texel x * 4 + y

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}
int expand4(int v) {
    return (v << 4) | v;
}
int expand5(int v) {
    return (v << 3) | (v >> 2);
}
int expand6(int v) {
    return (v << 2) | (v >> 4);
}
int expand7(int v) {
    return (v << 1) | (v >> 6);
}

int distance2(const Colour& a, const Colour& b) {
    int e = 0;
    for (int c = 0; c < 3; ++c) e += (a[c] - b[c]) * (a[c] - b[c]);
    return e;
}

// Pixel index value v for texel t: its low bit in bit t, its high bit in bit t + 16.
std::uint32_t indexBits(int texel, int value) {
    return static_cast<std::uint32_t>(value & 1) << texel | static_cast<std::uint32_t>(value >> 1)
                                                                << (texel + 16);
}

void storeBigEndian(std::uint64_t word, std::uint8_t* out) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(word >> (56 - 8 * i));
}

struct Encoded {
    std::uint64_t word = 0;
    long error = std::numeric_limits<long>::max();
};

// ---- The ETC1 modes ----

struct SubFit {
    Colour base{};  // quantized
    int table = 0;
    std::uint32_t indices = 0;
    long error = std::numeric_limits<long>::max();
};

// The best table and indices for the texels `texels` around the decoded base colour `decoded`.
void fitTables(const Texels& px, const int* texels, const Colour& quantized, const Colour& decoded,
               SubFit& best) {
    for (int table = 0; table < 8; ++table) {
        const int mods[4] = {kModifiers[table][0], kModifiers[table][1], -kModifiers[table][0],
                             -kModifiers[table][1]};
        long error = 0;
        std::uint32_t indices = 0;
        for (int k = 0; k < 8 && error < best.error; ++k) {
            const Colour& p = px[texels[k]];
            int bestValue = 0;
            int bestError = std::numeric_limits<int>::max();
            for (int v = 0; v < 4; ++v) {
                const Colour c{clampByte(decoded[0] + mods[v]), clampByte(decoded[1] + mods[v]),
                               clampByte(decoded[2] + mods[v])};
                const int e = distance2(c, p);
                if (e < bestError) {
                    bestError = e;
                    bestValue = v;
                }
            }
            error += bestError;
            indices |= indexBits(texels[k], bestValue);
        }
        if (error < best.error) best = {quantized, table, indices, error};
    }
}

Colour decodeBase(const Colour& q, int bits) {
    return bits == 4 ? Colour{expand4(q[0]), expand4(q[1]), expand4(q[2])}
                     : Colour{expand5(q[0]), expand5(q[1]), expand5(q[2])};
}

// The sub-block's base colours near its average, at `bits` per channel.
SubFit fitSubblock(const Texels& px, const int* texels, int bits, int reach) {
    float mean[3] = {};
    for (int k = 0; k < 8; ++k) {
        for (int c = 0; c < 3; ++c) mean[c] += static_cast<float>(px[texels[k]][c]) / 8.0f;
    }
    const int top = (1 << bits) - 1;
    int low[3];
    for (int c = 0; c < 3; ++c) {
        low[c] = static_cast<int>(std::floor(mean[c] / 255.0f * static_cast<float>(top)));
    }
    SubFit best;
    // reach 0: the nearest base; 1: floor and ceiling of each channel; 2: one further each way.
    const int from = reach == 2 ? -1 : 0;
    const int to = reach == 0 ? 0 : reach == 1 ? 1 : 2;
    for (int dr = from; dr <= to; ++dr) {
        for (int dg = from; dg <= to; ++dg) {
            for (int db = from; db <= to; ++db) {
                Colour q{low[0] + dr, low[1] + dg, low[2] + db};
                if (reach == 0) {
                    for (int c = 0; c < 3; ++c) {
                        q[c] = static_cast<int>(
                            std::lround(mean[c] / 255.0f * static_cast<float>(top)));
                    }
                }
                for (int c = 0; c < 3; ++c) q[c] = std::clamp(q[c], 0, top);
                fitTables(px, texels, q, decodeBase(q, bits), best);
            }
        }
    }
    return best;
}

// The texels of sub-block `half` with the block flipped or not.
void subblockTexels(bool flip, int half, int* texels) {
    int n = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            if ((flip ? y / 2 : x / 2) == half) texels[n++] = x * 4 + y;
        }
    }
}

std::uint64_t etc1Word(const SubFit& a, const SubFit& b, bool differential, bool flip) {
    std::uint64_t w = 0;
    for (int c = 0; c < 3; ++c) {
        if (differential) {
            const int delta = b.base[c] - a.base[c];
            w |= static_cast<std::uint64_t>(a.base[c]) << (59 - 8 * c);
            w |= static_cast<std::uint64_t>(delta & 7) << (56 - 8 * c);
        } else {
            w |= static_cast<std::uint64_t>(a.base[c]) << (60 - 8 * c);
            w |= static_cast<std::uint64_t>(b.base[c]) << (56 - 8 * c);
        }
    }
    w |= static_cast<std::uint64_t>(a.table) << 37 | static_cast<std::uint64_t>(b.table) << 34;
    w |= static_cast<std::uint64_t>(differential ? 1 : 0) << 33;
    w |= static_cast<std::uint64_t>(flip ? 1 : 0) << 32;
    return w | a.indices | b.indices;
}

bool deltaFits(const SubFit& a, const SubFit& b) {
    for (int c = 0; c < 3; ++c) {
        const int d = b.base[c] - a.base[c];
        if (d < -4 || d > 3) return false;
    }
    return true;
}

// `free` kept, `bound` moved within the differential mode's reach of it and its tables refit.
SubFit boundTo(const Texels& px, const int* texels, const SubFit& free, const SubFit& bound,
               bool boundIsSecond) {
    SubFit best;
    Colour q = bound.base;
    for (int c = 0; c < 3; ++c) {
        q[c] = boundIsSecond ? std::clamp(q[c], free.base[c] - 4, free.base[c] + 3)
                             : std::clamp(q[c], free.base[c] - 3, free.base[c] + 4);
        q[c] = std::clamp(q[c], 0, 31);
    }
    fitTables(px, texels, q, decodeBase(q, 5), best);
    return best;
}

void tryEtc1(const Texels& px, int reach, Encoded& best) {
    for (int flip = 0; flip < 2; ++flip) {
        int texels[2][8];
        subblockTexels(flip != 0, 0, texels[0]);
        subblockTexels(flip != 0, 1, texels[1]);
        const SubFit a4 = fitSubblock(px, texels[0], 4, reach);
        const SubFit b4 = fitSubblock(px, texels[1], 4, reach);
        if (a4.error + b4.error < best.error) {
            best = {etc1Word(a4, b4, false, flip != 0), a4.error + b4.error};
        }
        const SubFit a5 = fitSubblock(px, texels[0], 5, reach);
        const SubFit b5 = fitSubblock(px, texels[1], 5, reach);
        if (deltaFits(a5, b5)) {
            if (a5.error + b5.error < best.error) {
                best = {etc1Word(a5, b5, true, flip != 0), a5.error + b5.error};
            }
            continue;
        }
        const SubFit b = boundTo(px, texels[1], a5, b5, true);
        if (a5.error + b.error < best.error) {
            best = {etc1Word(a5, b, true, flip != 0), a5.error + b.error};
        }
        const SubFit a = boundTo(px, texels[0], b5, a5, false);
        if (a.error + b5.error < best.error) {
            best = {etc1Word(a, b5, true, flip != 0), a.error + b5.error};
        }
    }
}

// ---- T, H and planar: the differential mode's overflows ----

// Sets the bits that `mode` leaves free (set in `freeMask`) so that the decoder reads the mode:
// the red sum overflowing means T, else green H, else blue planar.
bool selectMode(std::uint64_t& word, std::uint64_t freeMask, int overflowing) {
    std::uint64_t freeBits[8];
    int count = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if ((freeMask >> bit) & 1) freeBits[count++] = std::uint64_t{1} << bit;
    }
    const std::uint64_t fixed = word & ~freeMask;
    for (int combo = 0; combo < (1 << count); ++combo) {
        std::uint64_t w = fixed;
        for (int i = 0; i < count; ++i) {
            if ((combo >> i) & 1) w |= freeBits[i];
        }
        bool matches = true;
        for (int c = 0; c < 3 && matches; ++c) {
            const int base = static_cast<int>((w >> (59 - 8 * c)) & 31);
            const int delta3 = static_cast<int>((w >> (56 - 8 * c)) & 7);
            const int sum = base + (delta3 >= 4 ? delta3 - 8 : delta3);
            const bool overflows = sum < 0 || sum > 31;
            matches = c == overflowing ? overflows : !overflows;
            if (c == overflowing) break;
        }
        if (matches) {
            word = w;
            return true;
        }
    }
    return false;
}

// Two clusters of the block's colours: split along the axis of largest spread, then a few
// k-means steps.
void twoClusters(const Texels& px, Colour& a, Colour& b) {
    int lo = 0, hi = 0;
    int channel = 0, spread = -1;
    for (int c = 0; c < 3; ++c) {
        int mn = 255, mx = 0;
        for (const Colour& p : px) {
            mn = std::min(mn, p[c]);
            mx = std::max(mx, p[c]);
        }
        if (mx - mn > spread) {
            spread = mx - mn;
            channel = c;
            lo = mn;
            hi = mx;
        }
    }
    a = px[0];
    b = px[0];
    for (const Colour& p : px) {
        if (p[channel] == lo) a = p;
        if (p[channel] == hi) b = p;
    }
    for (int step = 0; step < 4; ++step) {
        int sum[2][3] = {};
        int n[2] = {};
        for (const Colour& p : px) {
            const int side = distance2(p, a) <= distance2(p, b) ? 0 : 1;
            ++n[side];
            for (int c = 0; c < 3; ++c) sum[side][c] += p[c];
        }
        for (int c = 0; c < 3; ++c) {
            if (n[0]) a[c] = (sum[0][c] + n[0] / 2) / n[0];
            if (n[1]) b[c] = (sum[1][c] + n[1] / 2) / n[1];
        }
    }
}

Colour quantize4(const Colour& c) {
    return {std::clamp((c[0] + 8) / 17, 0, 15), std::clamp((c[1] + 8) / 17, 0, 15),
            std::clamp((c[2] + 8) / 17, 0, 15)};
}

Colour decode4(const Colour& q) {
    return {expand4(q[0]), expand4(q[1]), expand4(q[2])};
}

// Each texel's nearest of the four paint colours: the indices and the summed error.
long paintIndices(const Texels& px, const Colour (&paint)[4], std::uint32_t& indices) {
    long error = 0;
    indices = 0;
    for (int t = 0; t < 16; ++t) {
        int best = 0, bestError = std::numeric_limits<int>::max();
        for (int v = 0; v < 4; ++v) {
            const int e = distance2(paint[v], px[t]);
            if (e < bestError) {
                bestError = e;
                best = v;
            }
        }
        error += bestError;
        indices |= indexBits(t, best);
    }
    return error;
}

Colour shifted(const Colour& c, int d) {
    return {clampByte(c[0] + d), clampByte(c[1] + d), clampByte(c[2] + d)};
}

void tryT(const Texels& px, const Colour& single, const Colour& pair, Encoded& best) {
    const Colour q1 = quantize4(single), q2 = quantize4(pair);
    const Colour c1 = decode4(q1), c2 = decode4(q2);
    for (int d = 0; d < 8; ++d) {
        const Colour paint[4] = {c1, shifted(c2, kDistances[d]), c2, shifted(c2, -kDistances[d])};
        std::uint32_t indices;
        const long error = paintIndices(px, paint, indices);
        if (error >= best.error) continue;
        std::uint64_t w = 0;
        w |= static_cast<std::uint64_t>(q1[0] >> 2) << 59 | static_cast<std::uint64_t>(q1[0] & 3)
                                                                << 56;
        w |= static_cast<std::uint64_t>(q1[1]) << 52 | static_cast<std::uint64_t>(q1[2]) << 48;
        w |= static_cast<std::uint64_t>(q2[0]) << 44 | static_cast<std::uint64_t>(q2[1]) << 40 |
             static_cast<std::uint64_t>(q2[2]) << 36;
        w |= static_cast<std::uint64_t>(d >> 1) << 34 | std::uint64_t{1} << 33 |
             static_cast<std::uint64_t>(d & 1) << 32;
        w |= indices;
        const std::uint64_t freeMask = std::uint64_t{0b111} << 61 | std::uint64_t{1} << 58;
        if (selectMode(w, freeMask, 0)) best = {w, error};
    }
}

void tryH(const Texels& px, const Colour& first, const Colour& second, Encoded& best) {
    Colour q1 = quantize4(first), q2 = quantize4(second);
    const auto packed = [](const Colour& q) { return (q[0] << 8) | (q[1] << 4) | q[2]; };
    if (packed(q1) == packed(q2)) return;
    for (int d = 0; d < 8; ++d) {
        // The distance's low bit is not stored: it says which colour is the larger.
        Colour a = q1, b = q2;
        if (((d & 1) != 0) != (packed(a) >= packed(b))) std::swap(a, b);
        const Colour ca = decode4(a), cb = decode4(b);
        const Colour paint[4] = {shifted(ca, kDistances[d]), shifted(ca, -kDistances[d]),
                                 shifted(cb, kDistances[d]), shifted(cb, -kDistances[d])};
        std::uint32_t indices;
        const long error = paintIndices(px, paint, indices);
        if (error >= best.error) continue;
        std::uint64_t w = 0;
        w |= static_cast<std::uint64_t>(a[0]) << 59;
        w |= static_cast<std::uint64_t>(a[1] >> 1) << 56 | static_cast<std::uint64_t>(a[1] & 1)
                                                               << 52;
        w |= static_cast<std::uint64_t>(a[2] >> 3) << 51 | static_cast<std::uint64_t>(a[2] & 7)
                                                               << 47;
        w |= static_cast<std::uint64_t>(b[0]) << 43 | static_cast<std::uint64_t>(b[1]) << 39 |
             static_cast<std::uint64_t>(b[2]) << 35;
        w |= static_cast<std::uint64_t>(d >> 2) << 34 | std::uint64_t{1} << 33 |
             static_cast<std::uint64_t>((d >> 1) & 1) << 32;
        w |= indices;
        const std::uint64_t freeMask =
            std::uint64_t{1} << 63 | std::uint64_t{0b111} << 53 | std::uint64_t{1} << 50;
        if (selectMode(w, freeMask, 1)) best = {w, error};
    }
}

// The planar mode: each channel a plane through the block, its corners O, H and V fitted by
// least squares and each rounded both ways.
void tryPlanar(const Texels& px, Encoded& best) {
    const int bits[3] = {6, 7, 6};
    int chosen[3][3];  // channel, then O, H, V
    long total = 0;
    for (int c = 0; c < 3; ++c) {
        // c(x, y) = a + b x + d y over x, y in 0..3.
        double sum = 0, sx = 0, sy = 0;
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) {
                const double v = px[x * 4 + y][c];
                sum += v;
                sx += (x - 1.5) * v;
                sy += (y - 1.5) * v;
            }
        }
        const double b = sx / 20.0, d = sy / 20.0;
        const double a = sum / 16.0 - 1.5 * b - 1.5 * d;
        const double corner[3] = {a, a + 4 * b, a + 4 * d};
        const int top = (1 << bits[c]) - 1;
        int low[3];
        for (int k = 0; k < 3; ++k) {
            low[k] = static_cast<int>(std::floor(std::clamp(corner[k], 0.0, 255.0) * top / 255.0));
        }
        long bestError = std::numeric_limits<long>::max();
        for (int combo = 0; combo < 8; ++combo) {
            int q[3], e[3];
            for (int k = 0; k < 3; ++k) {
                q[k] = std::clamp(low[k] + ((combo >> k) & 1), 0, top);
                e[k] = bits[c] == 6 ? expand6(q[k]) : expand7(q[k]);
            }
            long error = 0;
            for (int x = 0; x < 4; ++x) {
                for (int y = 0; y < 4; ++y) {
                    const int v =
                        clampByte((x * (e[1] - e[0]) + y * (e[2] - e[0]) + 4 * e[0] + 2) >> 2);
                    const int diff = v - px[x * 4 + y][c];
                    error += diff * diff;
                }
            }
            if (error < bestError) {
                bestError = error;
                std::copy_n(q, 3, chosen[c]);
            }
        }
        total += bestError;
    }
    if (total >= best.error) return;
    const auto u = [](int v) { return static_cast<std::uint64_t>(v); };
    const int ro = chosen[0][0], go = chosen[1][0], bo = chosen[2][0];
    const int rh = chosen[0][1], gh = chosen[1][1], bh = chosen[2][1];
    const int rv = chosen[0][2], gv = chosen[1][2], bv = chosen[2][2];
    std::uint64_t w = 0;
    w |= u(ro) << 57;
    w |= u(go >> 6) << 56 | u(go & 63) << 49;
    w |= u(bo >> 5) << 48 | u((bo >> 3) & 3) << 43 | u(bo & 7) << 39;
    w |= u(rh >> 1) << 34 | std::uint64_t{1} << 33 | u(rh & 1) << 32;
    w |= u(gh) << 25 | u(bh) << 19 | u(rv) << 13 | u(gv) << 6 | u(bv);
    const std::uint64_t freeMask = std::uint64_t{1} << 63 | std::uint64_t{1} << 55 |
                                   std::uint64_t{0b111} << 45 | std::uint64_t{1} << 42;
    if (selectMode(w, freeMask, 2)) best = {w, total};
}

}  // namespace

void encodeEtc2ColourBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out) {
    Texels px;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const std::uint8_t* p = rgba + (y * 4 + x) * 4;
            px[x * 4 + y] = {p[0], p[1], p[2]};
        }
    }
    Encoded best;
    const int reach = quality == TextureQuality::Fast     ? 0
                      : quality == TextureQuality::Medium ? 1
                                                          : 2;
    tryEtc1(px, reach, best);
    if (best.error > 0) tryPlanar(px, best);
    if (best.error > 0) {
        Colour a, b;
        twoClusters(px, a, b);
        tryT(px, a, b, best);
        tryT(px, b, a, best);
        tryH(px, a, b, best);
    }
    storeBigEndian(best.word, out);
}

void encodeEacAlphaBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out) {
    int alpha[16];
    int lo = 255, hi = 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            alpha[x * 4 + y] = rgba[(y * 4 + x) * 4 + 3];
            lo = std::min(lo, alpha[x * 4 + y]);
            hi = std::max(hi, alpha[x * 4 + y]);
        }
    }
    const int multiplierReach = quality == TextureQuality::Fast     ? 0
                                : quality == TextureQuality::Medium ? 1
                                                                    : 2;
    const int baseReach = quality == TextureQuality::Fast     ? 0
                          : quality == TextureQuality::Medium ? 2
                                                              : 4;
    long bestError = std::numeric_limits<long>::max();
    std::uint64_t bestWord = 0;
    for (int table = 0; table < 16 && bestError > 0; ++table) {
        const int* mods = kAlphaModifiers[table];
        const int span = mods[7] - mods[3];
        const int guess =
            std::max(1, static_cast<int>(std::lround(static_cast<double>(hi - lo) / span)));
        for (int m = std::max(1, guess - multiplierReach);
             m <= std::min(15, guess + multiplierReach); ++m) {
            const int centre =
                static_cast<int>(std::lround((lo + hi) / 2.0 - (mods[7] + mods[3]) * m / 2.0));
            // An opaque block's centre lies past 255: with no reach the range would be empty
            // and the block left with no base at all.
            int firstBase = std::max(0, centre - baseReach);
            int lastBase = std::min(255, centre + baseReach);
            if (firstBase > lastBase) firstBase = lastBase = std::clamp(centre, 0, 255);
            for (int base = firstBase; base <= lastBase; ++base) {
                long error = 0;
                std::uint64_t indices = 0;
                for (int t = 0; t < 16 && error < bestError; ++t) {
                    int bestIndex = 0, bestDiff = std::numeric_limits<int>::max();
                    for (int i = 0; i < 8; ++i) {
                        const int d = std::abs(clampByte(base + mods[i] * m) - alpha[t]);
                        if (d < bestDiff) {
                            bestDiff = d;
                            bestIndex = i;
                        }
                    }
                    error += static_cast<long>(bestDiff) * bestDiff;
                    indices |= static_cast<std::uint64_t>(bestIndex) << (3 * (15 - t));
                }
                if (error < bestError) {
                    bestError = error;
                    bestWord = static_cast<std::uint64_t>(base) << 56 |
                               static_cast<std::uint64_t>(m) << 52 |
                               static_cast<std::uint64_t>(table) << 48 | indices;
                }
            }
        }
    }
    storeBigEndian(bestWord, out);
}

}  // namespace vorlim
