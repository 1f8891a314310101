#pragma once

#include <cstdint>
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
    std::string_view name;   // as the command line spells it
    std::string_view label;  // as a person reads it: "ASTC 6x6"
    int blockWidth;
    int blockHeight;
    int blockBytes;  // of an opaque page; an ETC2 page with alpha takes twice as many
};

std::span<const TextureFormatInfo> textureFormats();
const TextureFormatInfo& textureFormatInfo(TextureFormat format);
std::optional<TextureFormat> textureFormatNamed(std::string_view name);

// Bytes of one block: ETC2 with alpha carries an EAC alpha block beside each colour block.
int textureBlockBytes(TextureFormat format, bool hasAlpha);

// Bytes of a page of `width` x `height` in video memory, its sides padded up to whole blocks.
std::uint64_t texturePageBytes(TextureFormat format, bool hasAlpha, std::uint64_t width,
                               std::uint64_t height);

std::optional<TextureQuality> textureQualityNamed(std::string_view name);

}  // namespace vorlim
