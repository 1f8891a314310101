// DDS (Microsoft, "DDS file layout"): the magic, DDS_HEADER with a FourCC pixel format, and the
// DDS_HEADER_DXT10 extension where a FourCC cannot say the format, its sRGB or its alpha mode.
// Only the BC formats have a DXGI format.
#include "image/textures/byte_writer.h"
#include "image/textures/texture_containers.h"

namespace vorlim {

namespace {

constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPixelFormat = 0x1000,
                        kMipmapCount = 0x20000, kLinearSize = 0x80000;
constexpr std::uint32_t kFourCcFlag = 0x4;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipmap = 0x400000;
constexpr std::uint32_t kDimensionTexture2d = 3;
constexpr std::uint32_t kAlphaModeStraight = 1, kAlphaModePremultiplied = 2, kAlphaModeOpaque = 3;

constexpr std::uint32_t fourCc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(code[0]) | static_cast<std::uint32_t>(code[1]) << 8 |
           static_cast<std::uint32_t>(code[2]) << 16 | static_cast<std::uint32_t>(code[3]) << 24;
}

// The DXGI_FORMAT of a BC page, or 0.
std::uint32_t dxgiFormat(const CompressedTexture& texture) {
    const std::uint32_t s = texture.srgb ? 1 : 0;
    switch (texture.format) {
        case TextureFormat::Bc1:
            return 71 + s;
        case TextureFormat::Bc3:
            return 77 + s;
        case TextureFormat::Bc7:
            return 98 + s;
        default:
            return 0;
    }
}

}  // namespace

TextureFileResult ddsFileBytes(const TextureFile& file) {
    const CompressedTexture& top = file.levels.front();
    const std::uint32_t dxgi = dxgiFormat(top);
    if (dxgi == 0) {
        return {{},
                "DDS holds only the BC formats; write " +
                    std::string(textureFormatInfo(top.format).name) + " as ktx or ktx2"};
    }
    // The plain FourCCs say neither sRGB nor premultiplied alpha, and BC7 has none.
    const bool extended = top.format == TextureFormat::Bc7 || top.srgb || file.premultiplied;
    const bool mipmapped = file.levels.size() > 1;

    ByteWriter out;
    out.text("DDS ");
    out.u32(124);
    out.u32(kCaps | kHeight | kWidth | kPixelFormat | kLinearSize | (mipmapped ? kMipmapCount : 0));
    out.u32(static_cast<std::uint32_t>(top.height));
    out.u32(static_cast<std::uint32_t>(top.width));
    out.u32(static_cast<std::uint32_t>(top.blocks.size()));
    out.u32(0);  // depth
    out.u32(static_cast<std::uint32_t>(file.levels.size()));
    out.zeros(11 * 4);
    // DDS_PIXELFORMAT
    out.u32(32);
    out.u32(kFourCcFlag);
    out.u32(extended                           ? fourCc("DX10")
            : top.format == TextureFormat::Bc1 ? fourCc("DXT1")
                                               : fourCc("DXT5"));
    out.zeros(5 * 4);
    out.u32(kCapsTexture | (mipmapped ? kCapsComplex | kCapsMipmap : 0));
    out.zeros(4 * 4);  // caps2, caps3, caps4, reserved2
    if (extended) {
        out.u32(dxgi);
        out.u32(kDimensionTexture2d);
        out.u32(0);  // misc flags
        out.u32(1);  // array size
        out.u32(file.premultiplied ? kAlphaModePremultiplied
                : top.hasAlpha     ? kAlphaModeStraight
                                   : kAlphaModeOpaque);
    }
    for (const CompressedTexture& level : file.levels) out.bytes(level.blocks);
    return {out.take(), {}};
}

}  // namespace vorlim
