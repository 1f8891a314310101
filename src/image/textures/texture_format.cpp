#include "image/textures/texture_format.h"

#include <array>

namespace vorlim {

namespace {

constexpr std::array kFormats{
    TextureFormatInfo{TextureFormat::Astc4x4, "astc-4x4", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Astc6x6, "astc-6x6", 6, 6, 16},
    TextureFormatInfo{TextureFormat::Astc8x8, "astc-8x8", 8, 8, 16},
    TextureFormatInfo{TextureFormat::Bc1, "bc1", 4, 4, 8},
    TextureFormatInfo{TextureFormat::Bc3, "bc3", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Bc7, "bc7", 4, 4, 16},
    TextureFormatInfo{TextureFormat::Etc2, "etc2", 4, 4, 8},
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

std::optional<TextureQuality> textureQualityNamed(std::string_view name) {
    if (name == "fast") return TextureQuality::Fast;
    if (name == "medium") return TextureQuality::Medium;
    if (name == "thorough") return TextureQuality::Thorough;
    return std::nullopt;
}

}  // namespace vorlim
