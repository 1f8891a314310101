// KTX 1 (Khronos, "KTX File Format Specification" version 1.1): a header of GL enums, key/value
// pairs, then each mipmap level's size and blocks.
#include "image/textures/byte_writer.h"
#include "image/textures/texture_containers.h"

namespace vorlim {

namespace {

constexpr std::uint8_t kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31,
                                          0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kGlRgb = 0x1907;
constexpr std::uint32_t kGlRgba = 0x1908;

void keyValue(ByteWriter& out, std::string_view key, std::string_view value) {
    out.u32(static_cast<std::uint32_t>(key.size() + 1 + value.size() + 1));
    out.text(key);
    out.u8(0);
    out.text(value);
    out.u8(0);
    out.padTo(4);
}

}  // namespace

std::uint32_t glInternalFormat(const CompressedTexture& texture) {
    const bool s = texture.srgb;
    switch (texture.format) {
        case TextureFormat::Astc4x4:
            return s ? 0x93D0 : 0x93B0;
        case TextureFormat::Astc6x6:
            return s ? 0x93D4 : 0x93B4;
        case TextureFormat::Astc8x8:
            return s ? 0x93D7 : 0x93B7;
        case TextureFormat::Bc1:
            if (texture.hasAlpha) return s ? 0x8C4D : 0x83F1;
            return s ? 0x8C4C : 0x83F0;
        case TextureFormat::Bc3:
            return s ? 0x8C4F : 0x83F3;
        case TextureFormat::Bc7:
            return s ? 0x8E8D : 0x8E8C;
        case TextureFormat::Etc2:
            if (texture.hasAlpha) return s ? 0x9279 : 0x9278;
            return s ? 0x9275 : 0x9274;
    }
    return 0;
}

TextureFileResult ktxFileBytes(const TextureFile& file) {
    const CompressedTexture& top = file.levels.front();
    ByteWriter out;
    out.bytes(kIdentifier);
    out.u32(0x04030201);  // endianness: the reader sees it reversed when it must swap
    out.u32(0);           // glType: compressed
    out.u32(1);           // glTypeSize
    out.u32(0);           // glFormat: compressed
    out.u32(glInternalFormat(top));
    const bool opaqueFormat =
        (top.format == TextureFormat::Bc1 || top.format == TextureFormat::Etc2) && !top.hasAlpha;
    out.u32(opaqueFormat ? kGlRgb : kGlRgba);
    out.u32(static_cast<std::uint32_t>(top.width));
    out.u32(static_cast<std::uint32_t>(top.height));
    out.u32(0);  // depth: a 2D texture
    out.u32(0);  // array elements: none
    out.u32(1);  // faces
    out.u32(static_cast<std::uint32_t>(file.levels.size()));
    const std::size_t keyValueBytesAt = out.size();
    out.u32(0);
    const std::size_t keyValuesStart = out.size();
    // Rows top to bottom, as the sheet's PNG.
    keyValue(out, "KTXorientation", "S=r,T=d");
    if (file.premultiplied) keyValue(out, "KTXpremultipliedAlpha", "true");
    out.patchU32(keyValueBytesAt, static_cast<std::uint32_t>(out.size() - keyValuesStart));
    for (const CompressedTexture& level : file.levels) {
        out.u32(static_cast<std::uint32_t>(level.blocks.size()));
        out.bytes(level.blocks);
        out.padTo(4);
    }
    return {out.take(), {}};
}

}  // namespace vorlim
