#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/textures/texture_format.h"

namespace vorlim {

class WorkProgress;

struct TextureEncodeOptions {
    TextureFormat format = TextureFormat::Bc7;
    TextureQuality quality = TextureQuality::Medium;
    // The pixels are sRGB-encoded colour; only ASTC encodes differently for it, every format
    // names it in its container.
    bool srgb = false;
    // Steps once per row of blocks and is asked between them whether to stop.
    WorkProgress* progress = nullptr;
    // Whether the page carries alpha; none: whether some pixel is not opaque.
    std::optional<bool> alpha = std::nullopt;
};

// One page of blocks, rows of blocks top to bottom, each block as the format lays it out.
struct CompressedTexture {
    TextureFormat format = TextureFormat::Bc7;
    int width = 0;
    int height = 0;
    // Some pixel is not opaque: ETC2 then carries EAC alpha blocks, BC1 its 1-bit alpha.
    bool hasAlpha = false;
    bool srgb = false;
    std::vector<std::uint8_t> blocks;

    int blocksAcross() const;
    int blocksDown() const;
    // Bytes of one block: ETC2 with alpha takes 16.
    int blockBytes() const;
};

struct TextureEncodeResult {
    std::optional<CompressedTexture> texture;
    // Why there is none: the encoder's reason, or "cancelled".
    std::string error;
};

// Encodes straight RGBA `image` (any size from 1x1; the blocks over its right and bottom edges
// repeat its last column and row). The bytes depend on the image and the options only, never
// on the number of worker threads.
TextureEncodeResult encodeTexture(const Image& image, const TextureEncodeOptions& options);

// The mipmap levels of `image`, the full size first, down to 1x1: each level resampled from the
// one above (nextMipmapLevel, `premultiplied` saying how the pixels carry alpha) and encoded, all
// in one format: the first level decides whether they carry alpha. `options.progress` counts the
// steps of every level. Fails as encodeTexture does.
struct TextureLevelsResult {
    std::vector<CompressedTexture> levels;
    std::string error;
};
TextureLevelsResult encodeTextureLevels(const Image& image, const TextureEncodeOptions& options,
                                        bool premultiplied);

// True when some pixel's alpha is below 255.
bool hasTransparency(const Image& image);

}  // namespace vorlim
