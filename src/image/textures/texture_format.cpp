#include "image/textures/texture_format.h"

#include <array>

namespace vorlim {

namespace {

constexpr std::array kFormats{
    TextureFormatInfo{TextureFormat::Astc4x4, "astc-4x4", "ASTC 4x4", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Astc6x6, "astc-6x6", "ASTC 6x6", 6, 6, 16},
    TextureFormatInfo{TextureFormat::Astc8x8, "astc-8x8", "ASTC 8x8", 8, 8, 16},
    TextureFormatInfo{TextureFormat::Bc1, "bc1", "BC1", 4, 4, 8},
    TextureFormatInfo{TextureFormat::Bc3, "bc3", "BC3", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Bc7, "bc7", "BC7", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Etc2, "etc2", "ETC2", 4, 4, 8},
};

}  // namespace

std::span<const TextureFormatInfo> textureFormats() {
    return kFormats;
}

const TextureFormatInfo& textureFormatInfo(TextureFormat format) {
    for (const TextureFormatInfo& info : kFormats) {
        if (info.format == format) return info;
    }
    return kFormats.front();
}

std::optional<TextureFormat> textureFormatNamed(std::string_view name) {
    for (const TextureFormatInfo& info : kFormats) {
        if (info.name == name) return info.format;
    }
    return std::nullopt;
}

int textureBlockBytes(TextureFormat format, bool hasAlpha) {
    const int bytes = textureFormatInfo(format).blockBytes;
    return format == TextureFormat::Etc2 && hasAlpha ? 2 * bytes : bytes;
}

std::uint64_t texturePageBytes(TextureFormat format, bool hasAlpha, std::uint64_t width,
                               std::uint64_t height) {
    const TextureFormatInfo& info = textureFormatInfo(format);
    const std::uint64_t across = (width + static_cast<std::uint64_t>(info.blockWidth) - 1) /
                                 static_cast<std::uint64_t>(info.blockWidth);
    const std::uint64_t down = (height + static_cast<std::uint64_t>(info.blockHeight) - 1) /
                               static_cast<std::uint64_t>(info.blockHeight);
    return across * down * static_cast<std::uint64_t>(textureBlockBytes(format, hasAlpha));
}

std::optional<TextureQuality> textureQualityNamed(std::string_view name) {
    if (name == "fast") return TextureQuality::Fast;
    if (name == "medium") return TextureQuality::Medium;
    if (name == "thorough") return TextureQuality::Thorough;
    return std::nullopt;
}

}  // namespace vorlim
