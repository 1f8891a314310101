#include "atlas/texture_pages.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/quoted_text.h"

#include "image/textures/texture_encode.h"

namespace vorlim {

namespace {

int roundUp(int value, int multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

// The largest side the DDS readers of Direct3D 11 take.
constexpr int kLargestDdsSide = 16384;

}  // namespace

std::string texturePagePath(const std::string& png, TextureFormat format,
                            TextureContainer container) {
    std::string stem = png;
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
        stem.resize(stem.size() - 4);
    return stem + "." + std::string(textureFormatInfo(format).name) + "." +
           std::string(textureContainerName(container));
}

int textureBlockSide(const TextureSettings& textures) {
    int side = 1;
    for (TextureFormat format : textures.formats) {
        const TextureFormatInfo& info = textureFormatInfo(format);
        side = std::lcm(side, std::lcm(info.blockWidth, info.blockHeight));
    }
    return textures.mipmaps && !textures.formats.empty() ? side * kMipmapGridFactor : side;
}

std::optional<std::string> readTextureFormats(const std::vector<std::string>& names,
                                              TextureSettings& textures) {
    for (const std::string& name : names) {
        const std::optional<TextureFormat> format = textureFormatNamed(name);
        if (!format) {
            std::string known;
            for (const TextureFormatInfo& info : textureFormats()) {
                known += (known.empty() ? "" : ", ") + std::string(info.name);
            }
            return "option '--texture' takes " + known + ", not " + quoted(name);
        }
        if (std::find(textures.formats.begin(), textures.formats.end(), *format) ==
            textures.formats.end()) {
            textures.formats.push_back(*format);
        }
    }
    return std::nullopt;
}

std::optional<std::string> textureRefusal(const TextureSettings& textures) {
    // Without the grid, every level below the first blends neighbouring sprites.
    if (textures.mipmaps && textures.alignment == TextureAlignment::None) {
        return std::string(
            "--mipmaps cannot be given with --texture-align none: the smaller "
            "levels would blend neighbouring sprites");
    }
    if (textures.container != TextureContainer::Dds) return std::nullopt;
    for (TextureFormat format : textures.formats) {
        if (format != TextureFormat::Bc1 && format != TextureFormat::Bc3 &&
            format != TextureFormat::Bc7) {
            return std::string(textureFormatInfo(format).name) +
                   ": DDS holds only bc1, bc3 and bc7 pages (use --texture-container ktx or "
                   "ktx2)";
        }
    }
    return std::nullopt;
}

int placementBlockSide(const PackSettings& settings) {
    return settings.textures.alignment == TextureAlignment::BlockGrid
               ? textureBlockSide(settings.textures)
               : 1;
}

PackSize onBlockGrid(PackSize size, const PackSettings& settings) {
    const int block = placementBlockSide(settings);
    if (block == 1) return size;
    const int around = 2 * settings.extrude + settings.padding;
    const auto grow = [&](float side) {
        if (!std::isfinite(side) || side <= 0) return side;
        const int whole = static_cast<int>(std::ceil(side)) + around;
        return static_cast<float>(roundUp(whole, block) - around);
    };
    return {grow(size.width), grow(size.height)};
}

int borderOnBlockGrid(const PackSettings& settings) {
    return roundUp(settings.border, placementBlockSide(settings));
}

TextureFileResult texturePageFile(const Image& sheet, TextureFormat format,
                                  const PackSettings& settings, WorkProgress* progress) {
    const TextureFormatInfo& info = textureFormatInfo(format);
    const std::string name(info.name);
    // With mipmaps the last cells are whole too, so that they stay apart as far as the others.
    const int cells = settings.textures.mipmaps ? kMipmapGridFactor : 1;
    const int width = roundUp(sheet.width, info.blockWidth * cells);
    const int height = roundUp(sheet.height, info.blockHeight * cells);
    if (settings.textures.container == TextureContainer::Dds &&
        std::max(width, height) > kLargestDdsSide) {
        return {{},
                name + ": a DDS page is at most " + std::to_string(kLargestDdsSide) +
                    " pixels a side, the sheet is " + std::to_string(width) + "x" +
                    std::to_string(height)};
    }
    std::optional<Image> padded;
    if (width != sheet.width || height != sheet.height) {
        padded = Image::create(width, height);
        if (!padded) return {{}, name + ": not enough memory for the padded page"};
        for (int y = 0; y < sheet.height; ++y) {
            std::copy_n(sheet.row(y), sheet.rowBytes(), padded->row(y));
        }
    }
    TextureEncodeOptions options;
    options.format = format;
    options.quality = settings.textures.quality;
    options.srgb = settings.textures.srgb;
    options.progress = progress;
    const Image& page = padded ? *padded : sheet;
    std::vector<CompressedTexture> levels;
    if (settings.textures.mipmaps) {
        TextureLevelsResult encoded = encodeTextureLevels(page, options, settings.premultiply);
        if (!encoded.error.empty()) return {{}, name + ": " + encoded.error};
        levels = std::move(encoded.levels);
    } else {
        TextureEncodeResult encoded = encodeTexture(page, options);
        if (!encoded.texture) return {{}, name + ": " + encoded.error};
        levels.push_back(std::move(*encoded.texture));
    }
    TextureFileResult file =
        textureFileBytes(settings.textures.container, {levels, settings.premultiply});
    if (!file.error.empty()) file.error = name + ": " + file.error;
    return file;
}

}  // namespace vorlim
