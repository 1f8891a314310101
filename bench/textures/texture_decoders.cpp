#include "textures/texture_decoders.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/textures/bc7_tables.h"

namespace vorlim::bench {

namespace {

class BitReader {
  public:
    explicit BitReader(const std::uint8_t* bytes) : bytes_(bytes) {}
    int get(int bits) {
        int value = 0;
        for (int i = 0; i < bits; ++i, ++at_) value |= ((bytes_[at_ / 8] >> (at_ % 8)) & 1) << i;
        return value;
    }

  private:
    const std::uint8_t* bytes_;
    int at_ = 0;
};

int expandBits(int value, int bits) {
    return bits >= 8 ? value : (value << (8 - bits)) | (value >> (2 * bits - 8));
}

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

}  // namespace

void decodeBc7Block(const std::uint8_t* block, std::uint8_t* rgba) {
    BitReader bits(block);
    int mode = 0;
    while (mode < 8 && bits.get(1) == 0) ++mode;
    if (mode == 8) {
        std::memset(rgba, 0, 64);
        return;
    }
    const bc7::Mode& m = bc7::kModes[mode];
    const int partition = bits.get(m.partitionBits);
    const int rotation = bits.get(m.rotationBits);
    const int selector = bits.get(m.selectorBits);
    int ends[3][2][4] = {};
    for (int c = 0; c < 3; ++c) {
        for (int s = 0; s < m.subsets; ++s) {
            ends[s][0][c] = bits.get(m.colourBits);
            ends[s][1][c] = bits.get(m.colourBits);
        }
    }
    for (int s = 0; s < m.subsets; ++s) {
        ends[s][0][3] = m.alphaBits ? bits.get(m.alphaBits) : 255;
        ends[s][1][3] = m.alphaBits ? bits.get(m.alphaBits) : 255;
    }
    int pbits[3][2] = {};
    for (int s = 0; s < m.subsets; ++s) {
        if (m.endpointPbits) {
            pbits[s][0] = bits.get(1);
            pbits[s][1] = bits.get(1);
        } else if (m.sharedPbits) {
            pbits[s][0] = pbits[s][1] = bits.get(1);
        }
    }
    const bool hasPbits = m.endpointPbits || m.sharedPbits;
    for (int s = 0; s < m.subsets; ++s) {
        for (int e = 0; e < 2; ++e) {
            for (int c = 0; c < 4; ++c) {
                const int channelBits = c < 3 ? m.colourBits : m.alphaBits;
                if (c == 3 && channelBits == 0) continue;
                int v = ends[s][e][c];
                int total = channelBits;
                if (hasPbits) {
                    v = (v << 1) | pbits[s][e];
                    ++total;
                }
                ends[s][e][c] = expandBits(v, total);
            }
        }
    }
    int first[16], second[16] = {};
    for (int t = 0; t < 16; ++t) {
        const int s = bc7::subsetOf(m.subsets, partition, t);
        const bool anchor = t == bc7::anchorOf(m.subsets, partition, s);
        first[t] = bits.get(m.indexBits - (anchor ? 1 : 0));
    }
    if (m.secondIndexBits) {
        for (int t = 0; t < 16; ++t) second[t] = bits.get(m.secondIndexBits - (t == 0 ? 1 : 0));
    }
    for (int t = 0; t < 16; ++t) {
        const int s = bc7::subsetOf(m.subsets, partition, t);
        int colourIndex = first[t], alphaIndex = first[t];
        int colourBits = m.indexBits, alphaBits = m.indexBits;
        if (m.secondIndexBits) {
            if (selector) {
                colourIndex = second[t];
                colourBits = m.secondIndexBits;
            } else {
                alphaIndex = second[t];
                alphaBits = m.secondIndexBits;
            }
        }
        const int wc = bc7::weightsFor(colourBits)[colourIndex];
        const int wa = bc7::weightsFor(alphaBits)[alphaIndex];
        int p[4];
        for (int c = 0; c < 4; ++c) {
            const int w = c < 3 ? wc : wa;
            p[c] = ((64 - w) * ends[s][0][c] + w * ends[s][1][c] + 32) >> 6;
        }
        if (rotation > 0) std::swap(p[rotation - 1], p[3]);
        for (int c = 0; c < 4; ++c) rgba[t * 4 + c] = static_cast<std::uint8_t>(p[c]);
    }
}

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

std::uint64_t bigEndian(const std::uint8_t* b) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | b[i];
    return w;
}

int field(std::uint64_t w, int low, int bits) {
    return static_cast<int>((w >> low) & ((std::uint64_t{1} << bits) - 1));
}

int e4(int v) {
    return (v << 4) | v;
}
int e5(int v) {
    return (v << 3) | (v >> 2);
}
int e6(int v) {
    return (v << 2) | (v >> 4);
}
int e7(int v) {
    return (v << 1) | (v >> 6);
}

void put(std::uint8_t* rgba, int x, int y, int r, int g, int b) {
    std::uint8_t* p = rgba + (y * 4 + x) * 4;
    p[0] = static_cast<std::uint8_t>(clampByte(r));
    p[1] = static_cast<std::uint8_t>(clampByte(g));
    p[2] = static_cast<std::uint8_t>(clampByte(b));
    p[3] = 255;
}

int pixelIndex(std::uint64_t w, int texel) {
    return static_cast<int>(((w >> texel) & 1) | (((w >> (texel + 16)) & 1) << 1));
}

}  // namespace

void decodeEtc2ColourBlock(const std::uint8_t* block, std::uint8_t* rgba) {
    const std::uint64_t w = bigEndian(block);
    const bool differential = (w >> 33) & 1;
    const bool flip = (w >> 32) & 1;
    int base[2][3];
    if (differential) {
        int overflow = -1;
        for (int c = 0; c < 3; ++c) {
            const int a = field(w, 59 - 8 * c, 5);
            int d = field(w, 56 - 8 * c, 3);
            d = d >= 4 ? d - 8 : d;
            if (a + d < 0 || a + d > 31) {
                overflow = c;
                break;
            }
            base[0][c] = e5(a);
            base[1][c] = e5(a + d);
        }
        if (overflow == 0 || overflow == 1) {
            int c0[3], c1[3], paint[4][3];
            int d;
            if (overflow == 0) {
                c0[0] = e4((field(w, 59, 2) << 2) | field(w, 56, 2));
                c0[1] = e4(field(w, 52, 4));
                c0[2] = e4(field(w, 48, 4));
                c1[0] = e4(field(w, 44, 4));
                c1[1] = e4(field(w, 40, 4));
                c1[2] = e4(field(w, 36, 4));
                d = kDistances[(field(w, 34, 2) << 1) | field(w, 32, 1)];
                for (int c = 0; c < 3; ++c) {
                    paint[0][c] = c0[c];
                    paint[1][c] = c1[c] + d;
                    paint[2][c] = c1[c];
                    paint[3][c] = c1[c] - d;
                }
            } else {
                c0[0] = e4(field(w, 59, 4));
                c0[1] = e4((field(w, 56, 3) << 1) | field(w, 52, 1));
                c0[2] = e4((field(w, 51, 1) << 3) | field(w, 47, 3));
                c1[0] = e4(field(w, 43, 4));
                c1[1] = e4(field(w, 39, 4));
                c1[2] = e4(field(w, 35, 4));
                const int v0 = (c0[0] << 16) | (c0[1] << 8) | c0[2];
                const int v1 = (c1[0] << 16) | (c1[1] << 8) | c1[2];
                d = kDistances[(field(w, 34, 1) << 2) | (field(w, 32, 1) << 1) |
                               (v0 >= v1 ? 1 : 0)];
                for (int c = 0; c < 3; ++c) {
                    paint[0][c] = c0[c] + d;
                    paint[1][c] = c0[c] - d;
                    paint[2][c] = c1[c] + d;
                    paint[3][c] = c1[c] - d;
                }
            }
            for (int x = 0; x < 4; ++x) {
                for (int y = 0; y < 4; ++y) {
                    const int* p = paint[pixelIndex(w, x * 4 + y)];
                    put(rgba, x, y, p[0], p[1], p[2]);
                }
            }
            return;
        }
        if (overflow == 2) {
            const int o[3] = {
                e6(field(w, 57, 6)), e7((field(w, 56, 1) << 6) | field(w, 49, 6)),
                e6((field(w, 48, 1) << 5) | (field(w, 43, 2) << 3) | field(w, 39, 3))};
            const int h[3] = {e6((field(w, 34, 5) << 1) | field(w, 32, 1)), e7(field(w, 25, 7)),
                              e6(field(w, 19, 6))};
            const int v[3] = {e6(field(w, 13, 6)), e7(field(w, 6, 7)), e6(field(w, 0, 6))};
            for (int x = 0; x < 4; ++x) {
                for (int y = 0; y < 4; ++y) {
                    int c[3];
                    for (int k = 0; k < 3; ++k) {
                        c[k] = (x * (h[k] - o[k]) + y * (v[k] - o[k]) + 4 * o[k] + 2) >> 2;
                    }
                    put(rgba, x, y, c[0], c[1], c[2]);
                }
            }
            return;
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            base[0][c] = e4(field(w, 60 - 8 * c, 4));
            base[1][c] = e4(field(w, 56 - 8 * c, 4));
        }
    }
    const int tables[2] = {field(w, 37, 3), field(w, 34, 3)};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int half = flip ? y / 2 : x / 2;
            const int index = pixelIndex(w, x * 4 + y);
            const int a = kModifiers[tables[half]][0], b = kModifiers[tables[half]][1];
            const int mod = index == 0 ? a : index == 1 ? b : index == 2 ? -a : -b;
            put(rgba, x, y, base[half][0] + mod, base[half][1] + mod, base[half][2] + mod);
        }
    }
}

void decodeEacAlphaBlock(const std::uint8_t* block, std::uint8_t* rgba) {
    const std::uint64_t w = bigEndian(block);
    const int base = field(w, 56, 8), multiplier = field(w, 52, 4), table = field(w, 48, 4);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int t = x * 4 + y;
            const int mod = kAlphaModifiers[table][field(w, 3 * (15 - t), 3)];
            rgba[(y * 4 + x) * 4 + 3] =
                static_cast<std::uint8_t>(clampByte(base + mod * multiplier));
        }
    }
}

}  // namespace vorlim::bench
