// KTX 2.0 (Khronos, "KTX File Format Specification" 2.0): a Vulkan format, an index of the
// parts, the level index, the data format descriptor (Khronos Data Format 1.3, one basic block),
// key/value pairs, then the levels, smallest first.
#include <numeric>

#include "image/textures/byte_writer.h"
#include "image/textures/texture_containers.h"

namespace vorlim {

namespace {

constexpr std::uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32,
                                          0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// Khronos Data Format colour models, transfer functions, flags and channels.
constexpr std::uint8_t kModelBc1a = 128, kModelBc3 = 130, kModelBc7 = 134, kModelEtc2 = 161,
                       kModelAstc = 162;
constexpr std::uint8_t kPrimariesBt709 = 1;
constexpr std::uint8_t kTransferLinear = 1, kTransferSrgb = 2;
constexpr std::uint8_t kFlagPremultiplied = 1;
constexpr std::uint8_t kChannelBc1Colour = 0, kChannelBc1AlphaPresent = 1, kChannelColour = 0,
                       kChannelEtc2Colour = 2, kChannelAlpha = 15;
// Channel qualifier: the alpha of an sRGB page stays linear.
constexpr std::uint8_t kQualifierLinear = 0x80;

struct Sample {
    std::uint16_t bitOffset;
    std::uint8_t bits;
    std::uint8_t channel;
};

struct Descriptor {
    std::uint8_t model;
    Sample samples[2];
    int sampleCount;
};

Descriptor descriptorOf(const CompressedTexture& texture) {
    switch (texture.format) {
        case TextureFormat::Bc1:
            return {kModelBc1a,
                    {{0, 64, texture.hasAlpha ? kChannelBc1AlphaPresent : kChannelBc1Colour}},
                    1};
        case TextureFormat::Bc3:
            return {kModelBc3, {{0, 64, kChannelAlpha}, {64, 64, kChannelColour}}, 2};
        case TextureFormat::Bc7:
            return {kModelBc7, {{0, 128, kChannelColour}}, 1};
        case TextureFormat::Etc2:
            if (texture.hasAlpha) {
                return {kModelEtc2, {{0, 64, kChannelAlpha}, {64, 64, kChannelEtc2Colour}}, 2};
            }
            return {kModelEtc2, {{0, 64, kChannelEtc2Colour}}, 1};
        default:
            return {kModelAstc, {{0, 128, kChannelColour}}, 1};
    }
}

void dataFormatDescriptor(ByteWriter& out, const CompressedTexture& texture, bool premultiplied) {
    const Descriptor d = descriptorOf(texture);
    const TextureFormatInfo& info = textureFormatInfo(texture.format);
    const std::uint16_t blockSize = static_cast<std::uint16_t>(24 + 16 * d.sampleCount);
    out.u32(4u + blockSize);  // dfdTotalSize
    out.u32(0);               // vendor Khronos, type basic
    out.u16(2);               // version 1.3
    out.u16(blockSize);
    out.u8(d.model);
    out.u8(kPrimariesBt709);
    out.u8(texture.srgb ? kTransferSrgb : kTransferLinear);
    out.u8(premultiplied ? kFlagPremultiplied : 0);
    out.u8(static_cast<std::uint8_t>(info.blockWidth - 1));
    out.u8(static_cast<std::uint8_t>(info.blockHeight - 1));
    out.u8(0);
    out.u8(0);
    out.u8(static_cast<std::uint8_t>(texture.blockBytes()));  // bytesPlane0
    out.zeros(7);
    for (int i = 0; i < d.sampleCount; ++i) {
        const Sample& s = d.samples[i];
        const bool linearAlpha = texture.srgb && s.channel == kChannelAlpha;
        out.u16(s.bitOffset);
        out.u8(static_cast<std::uint8_t>(s.bits - 1));
        out.u8(static_cast<std::uint8_t>(s.channel | (linearAlpha ? kQualifierLinear : 0)));
        out.u32(0);  // sample position
        out.u32(0);  // lower
        out.u32(0xFFFFFFFF);
    }
}

void keyValue(ByteWriter& out, std::string_view key, std::string_view value) {
    out.u32(static_cast<std::uint32_t>(key.size() + 1 + value.size() + 1));
    out.text(key);
    out.u8(0);
    out.text(value);
    out.u8(0);
    out.padTo(4);
}

}  // namespace

std::uint32_t vulkanFormat(const CompressedTexture& texture) {
    const std::uint32_t s = texture.srgb ? 1 : 0;
    switch (texture.format) {
        case TextureFormat::Astc4x4:
            return 157 + s;
        case TextureFormat::Astc6x6:
            return 165 + s;
        case TextureFormat::Astc8x8:
            return 171 + s;
        case TextureFormat::Bc1:
            return (texture.hasAlpha ? 133 : 131) + s;
        case TextureFormat::Bc3:
            return 137 + s;
        case TextureFormat::Bc7:
            return 145 + s;
        case TextureFormat::Etc2:
            return (texture.hasAlpha ? 151 : 147) + s;
    }
    return 0;
}

TextureFileResult ktx2FileBytes(const TextureFile& file) {
    const CompressedTexture& top = file.levels.front();
    const std::size_t levelCount = file.levels.size();
    ByteWriter out;
    out.bytes(kIdentifier);
    out.u32(vulkanFormat(top));
    out.u32(1);  // typeSize of a block format
    out.u32(static_cast<std::uint32_t>(top.width));
    out.u32(static_cast<std::uint32_t>(top.height));
    out.u32(0);  // depth
    out.u32(0);  // layers: not an array
    out.u32(1);  // faces
    out.u32(static_cast<std::uint32_t>(levelCount));
    out.u32(0);  // no supercompression

    const std::size_t indexAt = out.size();
    out.zeros(4 * 4 + 2 * 8);
    const std::size_t levelIndexAt = out.size();
    out.zeros(levelCount * 3 * 8);

    const std::size_t dfdAt = out.size();
    dataFormatDescriptor(out, top, file.premultiplied);
    const std::size_t kvdAt = out.size();
    // Sorted by key, as the format requires.
    keyValue(out, "KTXorientation", "rd");
    keyValue(out, "KTXwriter", "vorlim-pack");
    const std::size_t kvdBytes = out.size() - kvdAt;

    out.patchU32(indexAt, static_cast<std::uint32_t>(dfdAt));
    out.patchU32(indexAt + 4, static_cast<std::uint32_t>(kvdAt - dfdAt));
    out.patchU32(indexAt + 8, static_cast<std::uint32_t>(kvdAt));
    out.patchU32(indexAt + 12, static_cast<std::uint32_t>(kvdBytes));
    // sgdByteOffset and sgdByteLength stay 0: no supercompression data.

    const std::size_t alignment =
        std::lcm(static_cast<std::size_t>(top.blockBytes()), std::size_t{4});
    for (std::size_t i = levelCount; i-- > 0;) {
        out.padTo(alignment);
        const CompressedTexture& level = file.levels[i];
        out.patchU64(levelIndexAt + i * 24, out.size());
        out.patchU64(levelIndexAt + i * 24 + 8, level.blocks.size());
        out.patchU64(levelIndexAt + i * 24 + 16, level.blocks.size());
        out.bytes(level.blocks);
    }
    return {out.take(), {}};
}

}  // namespace vorlim
