#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/textures/texture_encode.h"

namespace vorlim {

enum class TextureContainer { Ktx, Ktx2, Dds };

std::optional<TextureContainer> textureContainerNamed(std::string_view name);
// "ktx", "ktx2", "dds": the name and the file's extension.
std::string_view textureContainerName(TextureContainer container);

// A page as a file: its mipmap levels, the full size first, all of one format.
struct TextureFile {
    std::span<const CompressedTexture> levels;
    bool premultiplied = false;
};

struct TextureFileResult {
    std::vector<std::uint8_t> bytes;
    // Why the container cannot hold the page (empty when `bytes` is the file).
    std::string error;
};

TextureFileResult textureFileBytes(TextureContainer container, const TextureFile& file);

// Each container's own; `textureFileBytes` picks one.
TextureFileResult ktxFileBytes(const TextureFile& file);
TextureFileResult ktx2FileBytes(const TextureFile& file);
TextureFileResult ddsFileBytes(const TextureFile& file);

// The OpenGL and Vulkan names of a page's format, as KTX and KTX2 record it.
std::uint32_t glInternalFormat(const CompressedTexture& texture);
std::uint32_t vulkanFormat(const CompressedTexture& texture);

}  // namespace vorlim
