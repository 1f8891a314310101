#include "image/textures/texture_encode.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

#include "base/long_work.h"
#include "base/parallel_work.h"
#include "image/mipmap_level.h"
#include "image/textures/block_encoders.h"

namespace vorlim {

int CompressedTexture::blocksAcross() const {
    const int side = textureFormatInfo(format).blockWidth;
    return (width + side - 1) / side;
}

int CompressedTexture::blocksDown() const {
    const int side = textureFormatInfo(format).blockHeight;
    return (height + side - 1) / side;
}

int CompressedTexture::blockBytes() const {
    return textureBlockBytes(format, hasAlpha);
}

bool hasTransparency(const Image& image) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] != 255) return true;
        }
    }
    return false;
}

namespace {

// The 4x4 pixels of block (bx, by), the image's last column and row repeated past its edges;
// returns the mask of the pixels inside it.
int gatherBlock(const Image& image, int bx, int by, std::uint8_t* out) {
    int mask = 0;
    for (int y = 0; y < 4; ++y) {
        const int sy = std::min(by * 4 + y, image.height - 1);
        for (int x = 0; x < 4; ++x) {
            const int sx = std::min(bx * 4 + x, image.width - 1);
            std::copy_n(image.row(sy) + static_cast<std::size_t>(sx) * 4, 4, out + (y * 4 + x) * 4);
            if (bx * 4 + x < image.width && by * 4 + y < image.height) mask |= 1 << (y * 4 + x);
        }
    }
    return mask;
}

void encodeBlock(const CompressedTexture& texture, const std::uint8_t* rgba, int mask,
                 TextureQuality quality, std::uint8_t* out) {
    switch (texture.format) {
        case TextureFormat::Bc1:
            encodeBc1Block(rgba, mask, quality, out);
            break;
        case TextureFormat::Bc3:
            encodeBc3Block(rgba, mask, quality, out);
            break;
        case TextureFormat::Bc7:
            encodeBc7Block(rgba, quality, out);
            break;
        case TextureFormat::Etc2:
            if (texture.hasAlpha) {
                encodeEacAlphaBlock(rgba, quality, out);
                out += 8;
            }
            encodeEtc2ColourBlock(rgba, quality, out);
            break;
        default:
            break;
    }
}

bool isAstc(TextureFormat format) {
    return format == TextureFormat::Astc4x4 || format == TextureFormat::Astc6x6 ||
           format == TextureFormat::Astc8x8;
}

// The progress steps of a page `height` pixels high: its rows of blocks.
std::size_t encodeSteps(TextureFormat format, int height) {
    const int side = textureFormatInfo(format).blockHeight;
    return static_cast<std::size_t>((height + side - 1) / side);
}

std::optional<AstcEncoder> astcEncoderFor(const TextureEncodeOptions& options) {
    if (!isAstc(options.format)) return std::nullopt;
    const TextureFormatInfo& info = textureFormatInfo(options.format);
    return std::optional<AstcEncoder>(std::in_place, info.blockWidth, info.blockHeight,
                                      options.quality, options.srgb);
}

// encodeTexture without starting the progress, which it only steps; `astc` encodes the rows of
// an ASTC page.
TextureEncodeResult encodeLevel(const Image& image, const TextureEncodeOptions& options,
                                std::optional<AstcEncoder>& astc) {
    if (image.width < 1 || image.height < 1) return {std::nullopt, "the sheet is empty"};
    CompressedTexture texture;
    texture.format = options.format;
    texture.width = image.width;
    texture.height = image.height;
    texture.hasAlpha = options.alpha ? *options.alpha : hasTransparency(image);
    texture.srgb = options.srgb;
    const std::size_t rows = static_cast<std::size_t>(texture.blocksDown());
    const std::size_t across = static_cast<std::size_t>(texture.blocksAcross());
    const std::size_t rowBytes = across * static_cast<std::size_t>(texture.blockBytes());
    try {
        texture.blocks.resize(rows * rowBytes);
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "not enough memory for the compressed page"};
    }

    std::atomic<bool> cancelled{false};
    std::mutex failureMutex;
    std::string failure;  // the first row's that failed
    parallelForEach(rows, [&](std::size_t by) {
        if (cancelled.load(std::memory_order_relaxed)) return;
        if (options.progress && options.progress->cancelRequested()) {
            cancelled.store(true);
            return;
        }
        std::uint8_t* out = texture.blocks.data() + by * rowBytes;
        if (astc) {
            std::string error = astc->encodeRow(image, static_cast<int>(by), out, rowBytes);
            if (!error.empty()) {
                const std::lock_guard lock(failureMutex);
                if (failure.empty()) failure = std::move(error);
                cancelled.store(true);
                return;
            }
            if (options.progress) options.progress->step();
            return;
        }
        std::uint8_t rgba[64];
        for (std::size_t bx = 0; bx < across; ++bx) {
            const int mask = gatherBlock(image, static_cast<int>(bx), static_cast<int>(by), rgba);
            encodeBlock(texture, rgba, mask, options.quality, out);
            out += texture.blockBytes();
        }
        if (options.progress) options.progress->step();
    });
    if (!failure.empty()) return {std::nullopt, std::move(failure)};
    if (cancelled.load()) return {std::nullopt, "cancelled"};
    return {std::move(texture), {}};
}

}  // namespace

TextureEncodeResult encodeTexture(const Image& image, const TextureEncodeOptions& options) {
    if (options.progress) {
        options.progress->start(encodeSteps(options.format, image.height));
    }
    std::optional<AstcEncoder> astc = astcEncoderFor(options);
    return encodeLevel(image, options, astc);
}

TextureLevelsResult encodeTextureLevels(const Image& image, const TextureEncodeOptions& options,
                                        bool premultiplied) {
    if (image.width < 1 || image.height < 1) return {{}, "the sheet is empty"};
    const int count = mipmapLevelCount(image.width, image.height);
    if (options.progress) {
        std::size_t steps = 0;
        for (int i = 0, h = image.height; i < count; ++i, h = std::max(1, h / 2)) {
            steps += encodeSteps(options.format, h);
        }
        options.progress->start(steps);
    }
    TextureEncodeOptions levelOptions = options;
    levelOptions.alpha = options.alpha ? *options.alpha : hasTransparency(image);
    std::optional<AstcEncoder> astc = astcEncoderFor(options);
    TextureLevelsResult result;
    std::optional<Image> below;  // the level being encoded, after the first
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            below = nextMipmapLevel(i == 1 ? image : *below, premultiplied);
            if (!below) return {{}, "not enough memory for the mipmap levels"};
        }
        TextureEncodeResult level = encodeLevel(i == 0 ? image : *below, levelOptions, astc);
        if (!level.texture) return {{}, std::move(level.error)};
        result.levels.push_back(std::move(*level.texture));
    }
    return result;
}

}  // namespace vorlim
