#include "image/codecs/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "image/codecs/byte_reader.h"

namespace vorlim::codecs {
namespace {

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6
};

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    static Channel of(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask == 0) return c;
        c.shift = std::countr_zero(mask);
        c.max = (std::uint64_t{1} << std::popcount(mask)) - 1;
        return c;
    }
    // Scales to 0..255 so that the largest value becomes 255 (a 5-bit 31 is white, not 248).
    std::uint8_t extract(std::uint32_t value) const {
        const std::uint64_t v = (value & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct DibInfo {
    std::uint32_t headerSize = 0;
    int width = 0;
    int height = 0;  // rows of colour pixels
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::array<Channel, 4> channels{};  // r, g, b, a; a.mask == 0: no alpha
    std::vector<Rgba8> palette;
    std::size_t paletteEnd = 0;  // where the palette ends, relative to the reader
};

bool isKnownHeaderSize(std::uint32_t size) {
    switch (size) {
        case 12:
        case 16:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return true;
        default:
            return false;
    }
}

// Reads the DIB header at `at`. `pixelOffset` bounds the palette; `heightDivisor` is 2 for
// icon entries, whose height counts the AND mask too.
bool parseDib(const ByteReader& r, std::size_t at, std::size_t pixelOffset, int heightDivisor,
              DibInfo& info) {
    bool ok = true;
    info.headerSize = r.u32(at, ok);
    if (!ok || !isKnownHeaderSize(info.headerSize)) return false;
    const bool os2v1 = info.headerSize == 12;
    const bool os2v2 = info.headerSize == 16 || info.headerSize == 64;
    std::int64_t width, height;
    int planes;
    std::uint32_t colorsUsed = 0;
    if (os2v1) {
        width = r.u16(at + 4, ok);
        height = r.u16(at + 6, ok);
        planes = r.u16(at + 8, ok);
        info.bitCount = r.u16(at + 10, ok);
    } else {
        width = r.i32(at + 4, ok);
        height = r.i32(at + 8, ok);
        planes = r.u16(at + 12, ok);
        info.bitCount = r.u16(at + 14, ok);
        if (info.headerSize >= 20) info.compression = r.u32(at + 16, ok);
        if (info.headerSize >= 36) colorsUsed = r.u32(at + 32, ok);
    }
    if (!ok || planes != 1) return false;
    info.topDown = height < 0;
    height = (height < 0 ? -height : height) / heightDivisor;
    if (!isAcceptableImageSize(width, height)) return false;
    info.width = static_cast<int>(width);
    info.height = static_cast<int>(height);

    const int bpp = info.bitCount;
    const bool paletted = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
    switch (info.compression) {
        case kRgb:
            if (!paletted && bpp != 16 && bpp != 24 && bpp != 32) return false;
            break;
        case kRle8:
        case kRle4:
            // OS/2 2.x gives these codes to Huffman and RLE24, which are not read here.
            if (os2v2 || bpp != (info.compression == kRle8 ? 8 : 4) || info.topDown) return false;
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (os2v2 || (bpp != 16 && bpp != 32)) return false;
            break;
        default:
            return false;
    }

    std::size_t cursor = at + info.headerSize;
    const bool bitFields = info.compression == kBitFields || info.compression == kAlphaBitFields;
    if (bitFields) {
        // Version 2+ headers hold the masks; a 40-byte header is followed by them.
        const bool inHeader = info.headerSize >= 52;
        const std::size_t maskAt = inHeader ? at + 40 : cursor;
        const bool withAlpha = info.compression == kAlphaBitFields || info.headerSize >= 56;
        for (int i = 0; i < (withAlpha ? 4 : 3); ++i)
            info.channels[static_cast<std::size_t>(i)] =
                Channel::of(r.u32(maskAt + static_cast<std::size_t>(i) * 4, ok));
        if (!ok) return false;
        if (!inHeader) cursor += info.compression == kAlphaBitFields ? 16 : 12;
    } else if (bpp == 16) {
        info.channels = {Channel::of(0x7C00), Channel::of(0x03E0), Channel::of(0x001F), Channel{}};
    } else if (bpp == 32) {
        info.channels = {Channel::of(0xFF0000), Channel::of(0xFF00), Channel::of(0xFF),
                         Channel::of(0xFF000000)};
    }
    if (bitFields && (info.channels[0].mask | info.channels[1].mask | info.channels[2].mask) == 0)
        return false;

    if (paletted) {
        const std::size_t entrySize = os2v1 ? 3 : 4;
        const std::size_t maxEntries = std::size_t{1} << bpp;
        std::size_t count = colorsUsed != 0 ? colorsUsed : maxEntries;
        const std::size_t room = pixelOffset > cursor ? (pixelOffset - cursor) / entrySize : 0;
        if (count > room) {
            // Old OS/2 files and files with a zero colour count may carry a shorter palette;
            // a count that claims more than the file holds is a fault.
            if (colorsUsed > maxEntries) return false;
            count = room;
        }
        count = std::min(count, maxEntries);
        if (count == 0 || !r.has(cursor, count * entrySize)) return false;
        info.palette.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = cursor + i * entrySize;
            info.palette[i] = {r.bytes()[e + 2], r.bytes()[e + 1], r.bytes()[e], 255};
        }
        cursor += colorsUsed > maxEntries ? std::size_t{colorsUsed} * entrySize : count * entrySize;
    }
    info.paletteEnd = cursor;
    return true;
}

std::size_t rowStride(int width, int bitCount) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32 * 4;
}

int outputRow(const DibInfo& info, int fileRow) {
    return info.topDown ? fileRow : info.height - 1 - fileRow;
}

bool decodeUncompressed(const ByteReader& r, const DibInfo& info, std::size_t at, Image& image) {
    const std::size_t stride = rowStride(info.width, info.bitCount);
    if (!r.has(at, stride * static_cast<std::size_t>(info.height))) return false;
    const int bpp = info.bitCount;
    const std::uint8_t* data = r.bytes().data() + at;
    for (int y = 0; y < info.height; ++y) {
        const std::uint8_t* src = data + static_cast<std::size_t>(y) * stride;
        std::uint8_t* out = image.row(outputRow(info, y));
        for (int x = 0; x < info.width; ++x, out += 4) {
            Rgba8 c;
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp);
                const unsigned index =
                    (src[bit / 8] >> (8 - bpp - static_cast<int>(bit % 8))) & ((1u << bpp) - 1);
                if (index >= info.palette.size()) return false;
                c = info.palette[index];
            } else if (bpp == 24) {
                const std::uint8_t* p = src + x * 3;
                c = {p[2], p[1], p[0], 255};
            } else {
                const std::uint8_t* p = src + x * (bpp / 8);
                const std::uint32_t v = bpp == 16 ? static_cast<std::uint32_t>(p[0] | p[1] << 8)
                                                  : static_cast<std::uint32_t>(p[0]) |
                                                        static_cast<std::uint32_t>(p[1]) << 8 |
                                                        static_cast<std::uint32_t>(p[2]) << 16 |
                                                        static_cast<std::uint32_t>(p[3]) << 24;
                const auto& ch = info.channels;
                c = {ch[0].mask ? ch[0].extract(v) : std::uint8_t{0},
                     ch[1].mask ? ch[1].extract(v) : std::uint8_t{0},
                     ch[2].mask ? ch[2].extract(v) : std::uint8_t{0},
                     ch[3].mask ? ch[3].extract(v) : std::uint8_t{255}};
            }
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        }
    }
    return true;
}

// Pixels that the RLE stream skips (delta codes, early end of line or bitmap) stay transparent.
// Without an image the stream is only checked and the pixels it draws are counted.
bool walkRle(const ByteReader& r, const DibInfo& info, std::size_t at, Image* image,
             std::size_t& drawn) {
    const Bytes data = r.bytes().subspan(std::min(at, r.size()));
    const bool four = info.compression == kRle4;
    std::size_t pos = 0;
    int x = 0, y = 0;  // y counts file rows, bottom first
    auto put = [&](unsigned index) {
        if (x >= info.width || y >= info.height || index >= info.palette.size()) return false;
        if (image) image->setPixel(x, outputRow(info, y), info.palette[index]);
        ++x;
        ++drawn;
        return true;
    };
    while (pos + 2 <= data.size()) {
        const unsigned count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                if (!put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value)) return false;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (pos + 2 > data.size()) return false;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > info.width || y > info.height) return false;
        } else {  // literal run, padded to 16 bits
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > data.size()) return false;
            for (unsigned i = 0; i < value; ++i) {
                const unsigned b = data[pos + (four ? i / 2 : i)];
                if (!put(four ? (i % 2 == 0 ? b >> 4 : b & 15) : b)) return false;
            }
            pos += (bytes + 1) & ~std::size_t{1};
        }
        if (y >= info.height) return true;
    }
    return false;  // the stream ended without its end-of-bitmap code
}

std::optional<Image> decodeDib(const ByteReader& r, const DibInfo& info, std::size_t pixelOffset) {
    const bool rle = info.compression == kRle8 || info.compression == kRle4;
    // A short file that claims a large size is refused before the pixels are allocated; a
    // run-length stream is walked once without them, and one that draws nothing is no picture.
    std::size_t drawn = 0;
    if (rle ? !walkRle(r, info, pixelOffset, nullptr, drawn) || drawn == 0
            : !r.has(pixelOffset,
                     rowStride(info.width, info.bitCount) * static_cast<std::size_t>(info.height)))
        return std::nullopt;
    std::optional<Image> image = Image::create(info.width, info.height);
    if (!image) return std::nullopt;
    if (!(rle ? walkRle(r, info, pixelOffset, &*image, drawn)
              : decodeUncompressed(r, info, pixelOffset, *image)))
        return std::nullopt;
    return image;
}

bool allAlphaZero(const Image& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 0) return false;
    return true;
}

void makeOpaque(Image& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
}

}  // namespace

bool looksLikeBmp(Bytes bytes) {
    return bytes.size() >= 18 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::optional<std::uint64_t> bmpBytesNeeded(Bytes head) {
    if (!looksLikeBmp(head) || head.size() < 32) return std::nullopt;
    const ByteReader r(head);
    bool ok = true;
    const std::uint64_t pixelOffset = r.u32(10, ok);
    const std::uint32_t headerSize = r.u32(14, ok);
    if (!ok || !isKnownHeaderSize(headerSize)) return std::nullopt;
    const bool core = headerSize == 12;
    const std::int64_t width = core ? r.u16(18, ok) : r.i32(18, ok);
    const std::int64_t height = core ? r.u16(20, ok) : r.i32(22, ok);
    const std::uint64_t bitCount = r.u16(core ? 24 : 28, ok);
    if (!ok || bitCount == 0 || bitCount > 64) return std::nullopt;
    const std::uint64_t columns = static_cast<std::uint64_t>(std::abs(width));
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(height));
    if (columns > kMaxImageSide || rows > kMaxImageSide) return std::nullopt;
    // Rows padded to four bytes; run-length rows take at most two bytes a pixel and an end code.
    const std::uint64_t rowBytes = std::max((columns * bitCount + 31) / 32 * 4, 2 * columns + 4);
    return pixelOffset + rows * rowBytes + 2;
}

std::optional<Image> decodeBmp(Bytes bytes) {
    if (!looksLikeBmp(bytes)) return std::nullopt;
    const ByteReader r(bytes);
    bool ok = true;
    // The file size field and the image size field are often wrong and are not needed.
    const std::size_t pixelOffset = r.u32(10, ok);
    DibInfo info;
    if (!ok || !parseDib(r, 14, pixelOffset, 1, info)) return std::nullopt;
    std::optional<Image> image = decodeDib(r, info, pixelOffset);
    // Writers fill the fourth byte of 32-bit pixels with zeros when they mean no alpha.
    if (image && info.channels[3].mask != 0 && allAlphaZero(*image)) makeOpaque(*image);
    return image;
}

bool iconDibSize(Bytes entry, int& width, int& height, int& bitCount) {
    const ByteReader r(entry);
    DibInfo info;
    if (!parseDib(r, 0, entry.size(), 2, info)) return false;
    width = info.width;
    height = info.height;
    bitCount = info.bitCount;
    return true;
}

std::optional<Image> decodeIconDib(Bytes entry) {
    const ByteReader r(entry);
    DibInfo info;
    if (!parseDib(r, 0, entry.size(), 2, info) || info.compression == kRle8 ||
        info.compression == kRle4)
        return std::nullopt;
    const std::size_t pixelOffset = info.paletteEnd;
    std::optional<Image> image = decodeDib(r, info, pixelOffset);
    if (!image) return std::nullopt;
    // 32-bit entries carry their own alpha; the AND mask serves the others and 32-bit entries
    // whose alpha is all zero.
    const bool ownAlpha = info.channels[3].mask != 0 && !allAlphaZero(*image);
    if (ownAlpha) return image;
    makeOpaque(*image);
    const std::size_t maskAt =
        pixelOffset + rowStride(info.width, info.bitCount) * static_cast<std::size_t>(info.height);
    const std::size_t maskStride = rowStride(info.width, 1);
    if (!r.has(maskAt, maskStride * static_cast<std::size_t>(info.height))) return std::nullopt;
    for (int y = 0; y < info.height; ++y) {
        const std::uint8_t* mask = entry.data() + maskAt + static_cast<std::size_t>(y) * maskStride;
        std::uint8_t* out = image->row(outputRow(info, y));
        for (int x = 0; x < info.width; ++x)
            if (mask[x / 8] & (0x80 >> (x % 8))) out[x * 4 + 3] = 0;
    }
    return image;
}

}  // namespace vorlim::codecs
