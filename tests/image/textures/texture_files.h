#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// Readers of the texture containers' documented layouts, written apart from the writers: the
// fields that readers look at and each level's bytes.
namespace vorlim::test {

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline std::uint64_t le64(const std::vector<std::uint8_t>& b, std::size_t at) {
    return le32(b, at) | static_cast<std::uint64_t>(le32(b, at + 4)) << 32;
}

using LevelBytes = std::vector<std::vector<std::uint8_t>>;

// DDS (Microsoft's "DDS file layout"): DDS_HEADER and, after a "DX10" FourCC, DDS_HEADER_DXT10.
struct DdsHeader {
    std::uint32_t flags, height, width, linearSize, mipmaps, pixelFlags, fourCc, caps;
    bool extended = false;
    std::uint32_t dxgiFormat = 0, dimension = 0, arraySize = 0, alphaMode = 0;
    std::size_t dataOffset = 0;
};

inline std::optional<DdsHeader> readDds(const std::vector<std::uint8_t>& b) {
    if (b.size() < 128 || std::memcmp(b.data(), "DDS ", 4) != 0 || le32(b, 4) != 124 ||
        le32(b, 76) != 32) {
        return std::nullopt;
    }
    DdsHeader h{le32(b, 8),  le32(b, 12), le32(b, 16), le32(b, 20),
                le32(b, 28), le32(b, 80), le32(b, 84), le32(b, 108)};
    h.dataOffset = 128;
    if (h.fourCc == 0x30315844) {  // "DX10"
        if (b.size() < 148) return std::nullopt;
        h.extended = true;
        h.dxgiFormat = le32(b, 128);
        h.dimension = le32(b, 132);
        h.arraySize = le32(b, 140);
        h.alphaMode = le32(b, 144);
        h.dataOffset = 148;
    }
    return h;
}

// The bytes of a block-compressed level of width x height.
inline std::size_t levelBytes(int width, int height, int blockWidth, int blockHeight,
                              int blockBytes) {
    return static_cast<std::size_t>((width + blockWidth - 1) / blockWidth) *
           static_cast<std::size_t>((height + blockHeight - 1) / blockHeight) *
           static_cast<std::size_t>(blockBytes);
}

// A DDS file's levels, the largest first: the mip count of the header, each level's size from
// the halved sides; none when the data does not fill them exactly.
inline std::optional<LevelBytes> ddsLevels(const std::vector<std::uint8_t>& b, int blockBytes) {
    const std::optional<DdsHeader> h = readDds(b);
    if (!h) return std::nullopt;
    const std::uint32_t count = (h->flags & 0x20000) ? h->mipmaps : 1;
    LevelBytes levels;
    std::size_t at = h->dataOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        const int w = std::max(1, static_cast<int>(h->width >> i));
        const int ht = std::max(1, static_cast<int>(h->height >> i));
        const std::size_t size = levelBytes(w, ht, 4, 4, blockBytes);
        if (at + size > b.size()) return std::nullopt;
        levels.emplace_back(b.begin() + at, b.begin() + at + size);
        at += size;
    }
    if (at != b.size()) return std::nullopt;
    return levels;
}

// A KTX 1 file's levels: numberOfMipmapLevels, then each level's imageSize and its bytes,
// padded to 4.
inline std::optional<LevelBytes> ktxLevels(const std::vector<std::uint8_t>& b) {
    if (b.size() < 64 || le32(b, 12) != 0x04030201) return std::nullopt;
    const std::uint32_t count = std::max(1u, le32(b, 56));
    std::size_t at = 64 + le32(b, 60);
    LevelBytes levels;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 4 > b.size()) return std::nullopt;
        const std::size_t size = le32(b, at);
        if (at + 4 + size > b.size()) return std::nullopt;
        levels.emplace_back(b.begin() + at + 4, b.begin() + at + 4 + size);
        at += 4 + (size + 3) / 4 * 4;
    }
    if (at != b.size()) return std::nullopt;
    return levels;
}

// A KTX2 file's level index: each level's offset and length, level 0 (the largest) first.
struct Ktx2Level {
    std::uint64_t offset, length, uncompressedLength;
};

inline std::vector<Ktx2Level> ktx2LevelIndex(const std::vector<std::uint8_t>& b) {
    std::vector<Ktx2Level> index;
    if (b.size() < 80) return index;
    const std::uint32_t count = std::max(1u, le32(b, 40));
    for (std::uint32_t i = 0; i < count && 80 + 24 * (i + 1) <= b.size(); ++i) {
        index.push_back({le64(b, 80 + 24 * i), le64(b, 88 + 24 * i), le64(b, 96 + 24 * i)});
    }
    return index;
}

}  // namespace vorlim::test
