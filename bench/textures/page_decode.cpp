#include "textures/page_decode.h"

#include <astcenc.h>
#include <squish.h>

#include <cstring>

#include "textures/texture_decoders.h"

namespace vorlim::bench {

namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

enum class Kind { Bc1, Bc3, Bc7, Etc2Rgb, Etc2Rgba, Astc };

std::optional<Image> decodeBlocks(Kind kind, int width, int height, int astcSide,
                                  const std::uint8_t* data, std::size_t size, std::string& error) {
    std::optional<Image> image = Image::create(width, height);
    if (!image) {
        error = "too large";
        return std::nullopt;
    }
    if (kind == Kind::Astc) {
        astcenc_config config{};
        astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(astcSide),
                            static_cast<unsigned>(astcSide), 1, ASTCENC_PRE_MEDIUM,
                            ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        astcenc_context* context = nullptr;
        astcenc_context_alloc(&config, 1, &context);
        void* slices[] = {image->pixels.data()};
        astcenc_image out{static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                          ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        const astcenc_error status =
            astcenc_decompress_image(context, data, size, &out, &identity, 0);
        astcenc_context_free(context);
        if (status != ASTCENC_SUCCESS) {
            error = astcenc_get_error_string(status);
            return std::nullopt;
        }
        return image;
    }
    const int across = (width + 3) / 4, down = (height + 3) / 4;
    const std::size_t blockBytes = kind == Kind::Bc1 || kind == Kind::Etc2Rgb ? 8 : 16;
    if (size < blockBytes * across * down) {
        error = "the page is short";
        return std::nullopt;
    }
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const std::uint8_t* b =
                data + (static_cast<std::size_t>(by) * across + bx) * blockBytes;
            std::uint8_t rgba[64];
            switch (kind) {
                case Kind::Bc1:
                    squish::Decompress(rgba, b, squish::kDxt1);
                    break;
                case Kind::Bc3:
                    squish::Decompress(rgba, b, squish::kDxt5);
                    break;
                case Kind::Bc7:
                    decodeBc7Block(b, rgba);
                    break;
                case Kind::Etc2Rgb:
                    decodeEtc2ColourBlock(b, rgba);
                    break;
                default:
                    decodeEtc2ColourBlock(b + 8, rgba);
                    decodeEacAlphaBlock(b, rgba);
                    break;
            }
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    std::memcpy(image->row(by * 4 + y) + (bx * 4 + x) * 4, rgba + (y * 4 + x) * 4,
                                4);
                }
            }
        }
    }
    return image;
}

}  // namespace

std::optional<Image> decodePageFile(std::span<const std::uint8_t> file, std::string& error) {
    if (file.size() >= 64 && file[0] == 0xAB && file[1] == 'K' && file[5] == '1') {
        const std::uint32_t format = le32(file, 28);
        const int width = static_cast<int>(le32(file, 36)),
                  height = static_cast<int>(le32(file, 40));
        const std::size_t at = 64 + le32(file, 60);
        const std::size_t size = le32(file, at);
        const std::uint8_t* data = file.data() + at + 4;
        if (at + 4 + size > file.size()) {
            error = "the level is cut short";
            return std::nullopt;
        }
        switch (format) {
            case 0x83F0:
            case 0x83F1:
                return decodeBlocks(Kind::Bc1, width, height, 0, data, size, error);
            case 0x83F3:
                return decodeBlocks(Kind::Bc3, width, height, 0, data, size, error);
            case 0x8E8C:
                return decodeBlocks(Kind::Bc7, width, height, 0, data, size, error);
            case 0x9274:
                return decodeBlocks(Kind::Etc2Rgb, width, height, 0, data, size, error);
            case 0x9278:
                return decodeBlocks(Kind::Etc2Rgba, width, height, 0, data, size, error);
            case 0x93B0:
                return decodeBlocks(Kind::Astc, width, height, 4, data, size, error);
            case 0x93B4:
                return decodeBlocks(Kind::Astc, width, height, 6, data, size, error);
            case 0x93B7:
                return decodeBlocks(Kind::Astc, width, height, 8, data, size, error);
            default:
                error = "a KTX format this tool does not decode";
                return std::nullopt;
        }
    }
    if (file.size() >= 128 && std::memcmp(file.data(), "DDS ", 4) == 0) {
        const int height = static_cast<int>(le32(file, 12)),
                  width = static_cast<int>(le32(file, 16));
        const std::uint32_t fourCc = le32(file, 84);
        std::size_t at = 128;
        Kind kind;
        if (fourCc == 0x31545844) {
            kind = Kind::Bc1;
        } else if (fourCc == 0x35545844) {
            kind = Kind::Bc3;
        } else if (fourCc == 0x30315844 && file.size() >= 148) {
            const std::uint32_t dxgi = le32(file, 128);
            at = 148;
            if (dxgi == 71 || dxgi == 72) {
                kind = Kind::Bc1;
            } else if (dxgi == 77 || dxgi == 78) {
                kind = Kind::Bc3;
            } else if (dxgi == 98 || dxgi == 99) {
                kind = Kind::Bc7;
            } else {
                error = "a DXGI format this tool does not decode";
                return std::nullopt;
            }
        } else {
            error = "a DDS format this tool does not decode";
            return std::nullopt;
        }
        return decodeBlocks(kind, width, height, 0, file.data() + at, file.size() - at, error);
    }
    error = "neither KTX 1 nor DDS";
    return std::nullopt;
}

}  // namespace vorlim::bench
