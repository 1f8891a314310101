#pragma once

#include <png.h>
#include <stb/stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim::test {

// Incompressible.
inline Image noiseImage(int width, int height) {
    std::mt19937 random(3);
    Image image = *Image::create(width, height);
    for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
}

// Rows of smooth sprites (noise scaled up with the Mitchell filter) with transparent gaps, as
// the export makes them.
inline Image smoothSheet(int width, int height) {
    Image sheet = *Image::create(width, height);
    const Image sprite = *resampleMitchell(noiseImage(12, 10), 96, 80);
    for (int y = 0; y + 80 <= height; y += 90)
        for (int x = 0; x + 96 <= width; x += 104)
            blendImage(sheet, sprite, x, y, BlendRule::SourceOver, boundsOf(sheet));
    return sheet;
}

// Sprites of a few flat colours, each art pixel four pixels wide and high.
inline Image pixelArtSheet(int width, int height) {
    std::mt19937 random(7);
    const Rgba8 palette[] = {{20, 12, 28, 255},
                             {68, 36, 52, 255},
                             {48, 52, 109, 255},
                             {133, 76, 48, 255},
                             {210, 125, 44, 255}};
    Image sheet = *Image::create(width, height);
    for (int top = 0; top + 64 <= height; top += 68)
        for (int left = 0; left + 64 <= width; left += 68)
            for (int y = 0; y < 64; y += 4)
                for (int x = 0; x < 64; x += 4) {
                    const auto colour = static_cast<std::size_t>(random() % 7);
                    if (colour >= std::size(palette)) continue;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sheet.setPixel(left + x + dx, top + y + dy, palette[colour]);
                }
    return sheet;
}

// Sprites of gradient art under grain beside smooth and flat ones, with soft alpha edges: the
// art that compresses to a third or a half, where the deflater's choice of compressor shows.
inline Image mixedSheet(int width, int height) {
    std::mt19937 random(5);
    Image sheet = *Image::create(width, height);
    const Image smooth = smoothSheet(104, 90);
    const Image flat = pixelArtSheet(68, 68);
    for (int top = 0, row = 0; top + 90 <= height; top += 90, ++row) {
        for (int left = 0, k = row; left + 104 <= width; left += 104, ++k) {
            if (k % 3 == 1) {
                blendImage(sheet, smooth, left, top, BlendRule::SourceOver, boundsOf(sheet));
            } else if (k % 3 == 2) {
                blendImage(sheet, flat, left, top, BlendRule::SourceOver, boundsOf(sheet));
            } else {
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 96; ++x) {
                        const auto grain = [&] { return static_cast<int>(random() % 12); };
                        const int edge = std::min({x, y, 95 - x, 79 - y});
                        sheet.setPixel(left + x, top + y,
                                       {static_cast<std::uint8_t>(x * 2 + grain()),
                                        static_cast<std::uint8_t>(y * 3 + grain()),
                                        static_cast<std::uint8_t>(120 + grain()),
                                        static_cast<std::uint8_t>(std::min(255, edge * 64))});
                    }
            }
        }
    }
    return sheet;
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    PixelBytes pixels;
};

struct ReadCursor {
    const std::vector<std::uint8_t>* bytes;
    std::size_t offset;
};

inline void readFromCursor(png_structp png, png_bytep out, png_size_t size) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->offset + size > cursor->bytes->size()) png_error(png, "truncated");
    std::memcpy(out, cursor->bytes->data() + cursor->offset, size);
    cursor->offset += size;
}

// Reads with libpng and no transformations, so what comes back is what the file holds.
inline bool readPng(const std::vector<std::uint8_t>& bytes, PngHeader& header) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&bytes, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &cursor, readFromCursor);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colourType,
                 &header.interlace, nullptr, nullptr);
    header.pixels.resize(static_cast<std::size_t>(header.width) * header.height * 4);
    for (png_uint_32 y = 0; y < header.height; ++y)
        png_read_row(png, header.pixels.data() + static_cast<std::size_t>(y) * header.width * 4,
                     nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The image's pixels as libpng decodes the PNG, or none when it does not decode.
inline std::optional<PixelBytes> pixelsOfPng(const std::vector<std::uint8_t>& png) {
    PngHeader header;
    if (!readPng(png, header)) return std::nullopt;
    return header.pixels;
}

// The pixels as libpng decodes any colour type and bit depth to 8-bit RGBA, or none when the
// PNG does not decode.
inline std::optional<PixelBytes> rgbaOfPng(const std::vector<std::uint8_t>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ReadCursor cursor{&bytes, 0};
    PixelBytes pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &cursor, readFromCursor);
    png_read_info(png, info);
    png_set_expand(png);  // palette and low bit depths to 8 bits, tRNS to alpha
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "not RGBA");
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// The pixels as stb_image, a reader that shares no code with libpng, decodes the PNG.
inline std::optional<PixelBytes> pixelsOfPngByStb(const std::vector<std::uint8_t>& png) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 4);
    if (data == nullptr) return std::nullopt;
    PixelBytes pixels(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return pixels;
}

// The zlib stream: the IDAT chunks' data joined.
inline std::vector<std::uint8_t> idatStream(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), png.begin() + static_cast<long>(at + 8),
                        png.begin() + static_cast<long>(at + 8 + length));
        at += length + 12;
    }
    return data;
}

// The filtered rows, each led by its filter type byte, as zlib inflates them from the PNG.
inline std::optional<std::vector<std::uint8_t>> filteredRowsOfPng(
    const std::vector<std::uint8_t>& png, const Image& image) {
    const std::vector<std::uint8_t> stream = idatStream(png);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(image.height) * (image.rowBytes() + 1));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK ||
        size != raw.size()) {
        return std::nullopt;
    }
    return raw;
}

}  // namespace vorlim::test
