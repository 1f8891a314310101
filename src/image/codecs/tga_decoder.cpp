#include <algorithm>
#include <cstring>
#include <vector>

#include "image/codecs/byte_reader.h"
#include "image/codecs/decoders.h"

namespace vorlim::codecs {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kFooterSize = 26;
constexpr std::size_t kExtensionSize = 495;
constexpr std::size_t kAttributeTypeOffset = 494;

enum class Kind { ColorMapped, TrueColor, Grey };

struct TgaHeader {
    Kind kind = Kind::TrueColor;
    bool rle = false;
    int width = 0, height = 0;
    int depth = 0;      // bits per stored pixel
    int alphaBits = 0;  // from the descriptor
    bool topDown = false, rightToLeft = false;
    std::size_t mapFirst = 0, mapLength = 0;
    int mapDepth = 0;
    std::size_t pixelsAt = 0;
};

std::uint8_t scale5(unsigned v) {
    return static_cast<std::uint8_t>((v * 255 + 15) / 31);
}

// A pixel of 15, 16, 24 or 32 bits, stored B G R (A), or 16 bits A1R5G5B5.
Rgba8 trueColor(const std::uint8_t* p, int depth, bool alpha) {
    if (depth == 24) return {p[2], p[1], p[0], 255};
    if (depth == 32) return {p[2], p[1], p[0], alpha ? p[3] : std::uint8_t{255}};
    const unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
    return {scale5(v >> 10 & 31), scale5(v >> 5 & 31), scale5(v & 31),
            static_cast<std::uint8_t>(alpha && depth == 16 ? (v & 0x8000 ? 255 : 0) : 255)};
}

bool parseHeader(const ByteReader& r, TgaHeader& h) {
    bool ok = true;
    const std::size_t idLength = r.u8(0, ok);
    const unsigned mapType = r.u8(1, ok);
    const unsigned type = r.u8(2, ok);
    h.mapFirst = r.u16(3, ok);
    h.mapLength = r.u16(5, ok);
    h.mapDepth = r.u8(7, ok);
    h.width = r.u16(12, ok);
    h.height = r.u16(14, ok);
    h.depth = r.u8(16, ok);
    const unsigned descriptor = r.u8(17, ok);
    if (!ok || mapType > 1 || (descriptor & 0xC0) != 0) return false;
    h.alphaBits = static_cast<int>(descriptor & 15);
    h.rightToLeft = descriptor & 0x10;
    h.topDown = descriptor & 0x20;
    switch (type) {
        case 1:
        case 9:
            h.kind = Kind::ColorMapped;
            break;
        case 2:
        case 10:
            h.kind = Kind::TrueColor;
            break;
        case 3:
        case 11:
            h.kind = Kind::Grey;
            break;
        default:
            return false;
    }
    h.rle = type >= 9;
    if (!isAcceptableImageSize(h.width, h.height)) return false;

    const bool mapDepthOk =
        h.mapDepth == 15 || h.mapDepth == 16 || h.mapDepth == 24 || h.mapDepth == 32;
    switch (h.kind) {
        case Kind::ColorMapped:
            if (mapType != 1 || h.mapLength == 0 || !mapDepthOk || (h.depth != 8 && h.depth != 16))
                return false;
            break;
        case Kind::TrueColor:
            if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
            break;
        case Kind::Grey:
            if (h.depth != 8 && h.depth != 16) return false;
            break;
    }
    if (mapType == 1 && !mapDepthOk) return false;
    const std::size_t mapBytes =
        mapType == 1 ? h.mapLength * static_cast<std::size_t>((h.mapDepth + 7) / 8) : 0;
    h.pixelsAt = kHeaderSize + idLength + mapBytes;
    return true;
}

// TGA 2.0 files end in a footer that points to an extension area; its attribute type says
// whether the alpha bits mean anything (3), are premultiplied (4) or are undefined (0 to 2).
int attributeType(const ByteReader& r) {
    if (r.size() < kHeaderSize + kFooterSize) return -1;
    const std::size_t footer = r.size() - kFooterSize;
    if (std::memcmp(r.bytes().data() + footer + 8, "TRUEVISION-XFILE.\0", 18) != 0) return -1;
    bool ok = true;
    const std::size_t ext = r.u32(footer, ok);
    if (ext == 0 || ext > footer || !r.has(ext, kExtensionSize)) return -1;
    return r.u8(ext + kAttributeTypeOffset, ok);
}

}  // namespace

bool looksLikeTga(Bytes bytes) {
    TgaHeader h;
    return parseHeader(ByteReader(bytes), h);
}

std::optional<Image> decodeTga(Bytes bytes) {
    const ByteReader r(bytes);
    TgaHeader h;
    if (!parseHeader(r, h) || !r.has(0, h.pixelsAt)) return std::nullopt;

    const int attributes = attributeType(r);
    const int storedDepth = h.kind == Kind::ColorMapped ? h.mapDepth : h.depth;
    bool alpha = h.alphaBits > 0 || (storedDepth == 32 && attributes < 0);
    if (attributes >= 0 && attributes <= 2) alpha = false;
    const bool premultiplied = alpha && attributes == 4;

    std::vector<Rgba8> map;
    if (h.kind == Kind::ColorMapped) {
        const std::size_t entryBytes = static_cast<std::size_t>((h.mapDepth + 7) / 8);
        const std::size_t mapAt = h.pixelsAt - h.mapLength * entryBytes;
        map.resize(h.mapLength);
        for (std::size_t i = 0; i < h.mapLength; ++i)
            map[i] = trueColor(bytes.data() + mapAt + i * entryBytes, h.mapDepth, alpha);
    }

    const std::size_t pixelBytes = static_cast<std::size_t>((h.depth + 7) / 8);
    const std::size_t total =
        static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height);
    // Uncompressed pixels must all be there before the image is allocated.
    if (!h.rle && !r.has(h.pixelsAt, total * pixelBytes)) return std::nullopt;
    // A run-length packet takes at least a count byte and one pixel and gives at most 128
    // pixels, so the bytes left bound what a compressed file can hold.
    if (h.rle && (r.size() - h.pixelsAt) / (1 + pixelBytes) * 128 < total) return std::nullopt;
    std::optional<Image> image = Image::create(h.width, h.height);
    if (!image) return std::nullopt;
    std::size_t pos = h.pixelsAt;
    auto decodePixel = [&](const std::uint8_t* p, Rgba8& out) {
        switch (h.kind) {
            case Kind::ColorMapped: {
                const std::size_t index =
                    h.depth == 8 ? p[0] : static_cast<std::size_t>(p[0] | p[1] << 8);
                if (index < h.mapFirst || index - h.mapFirst >= map.size()) return false;
                out = map[index - h.mapFirst];
                return true;
            }
            case Kind::TrueColor:
                out = trueColor(p, h.depth, alpha);
                return true;
            case Kind::Grey:
                out = {p[0], p[0], p[0], h.depth == 16 && alpha ? p[1] : std::uint8_t{255}};
                return true;
        }
        return false;
    };
    auto store = [&](std::size_t index, Rgba8 c) {
        const int fx = static_cast<int>(index % static_cast<std::size_t>(h.width));
        const int fy = static_cast<int>(index / static_cast<std::size_t>(h.width));
        image->setPixel(h.rightToLeft ? h.width - 1 - fx : fx, h.topDown ? fy : h.height - 1 - fy,
                        c);
    };

    std::size_t done = 0;
    while (done < total) {
        std::size_t run = 1;
        bool repeat = false;
        if (h.rle) {
            if (!r.has(pos, 1)) return std::nullopt;
            const unsigned packet = bytes[pos++];
            run = (packet & 0x7F) + 1;
            repeat = packet & 0x80;
            // A packet that would write past the last pixel marks a broken file.
            if (run > total - done) return std::nullopt;
        } else {
            run = total;
        }
        const std::size_t stored = repeat ? 1 : run;
        if (!r.has(pos, stored * pixelBytes)) return std::nullopt;
        Rgba8 c;
        for (std::size_t i = 0; i < run; ++i) {
            if ((i == 0 || !repeat) &&
                !decodePixel(bytes.data() + pos + (repeat ? 0 : i * pixelBytes), c))
                return std::nullopt;
            store(done + i, c);
        }
        pos += stored * pixelBytes;
        done += run;
    }

    PixelBytes& px = image->pixels;
    bool anyAlpha = false;
    for (std::size_t i = 3; i < px.size() && !anyAlpha; i += 4) anyAlpha = px[i] != 0;
    // Writers that leave the alpha bits unused usually leave them zero.
    if (!anyAlpha) {
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    } else if (premultiplied) {
        for (std::size_t i = 0; i < px.size(); i += 4) {
            const unsigned a = px[i + 3];
            for (std::size_t k = i; k < i + 3; ++k)
                px[k] = a == 0
                            ? 0
                            : static_cast<std::uint8_t>(std::min(255u, (px[k] * 255u + a / 2) / a));
        }
    }
    return image;
}

}  // namespace vorlim::codecs
