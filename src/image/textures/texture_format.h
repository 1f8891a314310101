#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace vorlim {

// The GPU block formats a sheet can be written in.
enum class TextureFormat { Astc4x4, Astc6x6, Astc8x8, Bc1, Bc3, Bc7, Etc2 };

// How hard the encoders search; ASTC maps it to the library's presets, the others to how many
// candidates each block tries.
enum class TextureQuality { Fast, Medium, Thorough };

struct TextureFormatInfo {
    TextureFormat format;
    std::string_view name;  // as the command line spells it
    int blockWidth;
    int blockHeight;
    int blockBytes;  // of an opaque page; an ETC2 page with alpha takes twice as many
};

std::span<const TextureFormatInfo> textureFormats();
const TextureFormatInfo& textureFormatInfo(TextureFormat format);
std::optional<TextureFormat> textureFormatNamed(std::string_view name);

std::optional<TextureQuality> textureQualityNamed(std::string_view name);

}  // namespace vorlim
