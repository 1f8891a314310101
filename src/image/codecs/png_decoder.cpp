#include "image/codecs/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <utility>

#include "image/codecs/growing_image.h"

namespace vorlim::codecs {
namespace {

// Every ancillary chunk but tRNS is skipped unread; what is left to buffer (PLTE, tRNS) is
// small, so no chunk may make libpng allocate more than this.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > src->size - src->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void ignoreWarning(png_structp, png_const_charp) {}

[[noreturn]] void failDecode(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Only plain data lives across the setjmp below, so a longjmp skips no destructor.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int passes = 1;
};

bool readHeaderAndSetTransforms(png_structp png, png_infop info, PngHeader* header) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // An atlas needs no text, colour profile or metadata: libpng skips every chunk but the
    // critical ones and tRNS without inflating or storing it (a negative count means all).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    if (!isAcceptableImageSize(header->width, header->height)) return false;

    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    header->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(header->width) * 4;
}

std::uint32_t bigEndian32(Bytes bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The samples of each pixel for a PNG colour type; none for a type PNG does not have.
std::optional<std::uint64_t> channelsOf(std::uint8_t colourType) {
    switch (colourType) {
        case 0:  // grey
        case 3:  // palette
            return 1;
        case 2:  // RGB
            return 3;
        case 4:  // grey and alpha
            return 2;
        case 6:  // RGBA
            return 4;
        default:
            return std::nullopt;
    }
}

// Deflate never expands more than 1032 to 1; a little more leaves room for the zlib framing.
constexpr std::uint64_t kMaxInflateRatio = 1100;

// The fewest bytes of inflated image data the header implies: every pixel's bits, no filter
// bytes (interlaced images have more of those, not fewer).
std::uint64_t leastImageDataBytes(Bytes bytes) {
    const std::uint64_t width = bigEndian32(bytes, 16), height = bigEndian32(bytes, 20);
    const std::uint64_t depth = bytes[24];
    return width * height * depth * channelsOf(bytes[25]).value_or(1) / 8;
}

// Checked before libpng or the raster allocate anything. libpng allocates a chunk's whole
// declared length before reading it, so no chunk ahead of the image data may claim more bytes
// than the file has left; and the image data present must be able to inflate to the size the
// header claims, so a small file cannot make us allocate a gigabyte raster.
bool chunksFitFile(Bytes bytes) {
    if (bytes.size() < 33) return false;
    std::size_t at = 8;
    std::uint64_t imageData = 0;
    bool inImageData = false;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t length = bigEndian32(bytes, at);
        const bool isImageData = std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0;
        const std::uint64_t left = bytes.size() - at - 8;
        if (isImageData) {
            inImageData = true;
            imageData += std::min(length, left);
        } else if (inImageData) {
            break;
        } else if (length + 4 > left) {
            return false;
        }
        if (length + 4 >= left) break;
        at += static_cast<std::size_t>(length) + 12;
    }
    return imageData * kMaxInflateRatio >= leastImageDataBytes(bytes);
}

// As png_read_image, but the picture grows as the rows come: junk data fails at its first
// rows, not after a raster of the claimed size was taken. An interlaced picture grows through
// its first pass, which touches every eighth row.
bool readRows(png_structp png, int passes, GrowingImage* picture) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < picture->height(); ++y) png_read_row(png, picture->row(y), nullptr);
    return true;
}

}  // namespace

bool looksLikePng(Bytes bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool pngSize(Bytes bytes, int& width, int& height) {
    // The IHDR chunk always comes first: signature, length, "IHDR", width, height (big-endian).
    if (!looksLikePng(bytes) || bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
    if (!isAcceptableImageSize(w, h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::optional<std::uint64_t> pngBytesNeeded(Bytes head) {
    if (!looksLikePng(head) || head.size() < 29 || std::memcmp(head.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const std::uint64_t width = bigEndian32(head, 16), height = bigEndian32(head, 20);
    const std::uint64_t depth = head[24];
    const std::optional<std::uint64_t> colourChannels = channelsOf(head[25]);
    if (!colourChannels) return std::nullopt;
    const std::uint64_t channels = *colourChannels;
    if (depth == 0 || depth > 16 || width > kMaxImageSide || height > kMaxImageSide) {
        return std::nullopt;
    }
    // Interlacing adds a filter byte and a part-filled byte to each row of its seven passes.
    const std::uint64_t inflated =
        height * ((width * channels * depth + 7) / 8 + 1) + (head[28] != 0 ? 14 * height : 0);
    // No deflate stream takes more than twice its data (15-bit codes at worst, block headers
    // included), and no IDAT chunk holds less than one byte of it beside its 12 of framing.
    constexpr std::uint64_t kSignatureAndHeader = 33, kEnd = 12, kChunkFraming = 12;
    return kSignatureAndHeader + (kChunkFraming + 1) * (2 * inflated + 1024) + kEnd;
}

std::optional<Image> decodePng(Bytes bytes) {
    if (!looksLikePng(bytes) || !chunksFitFile(bytes)) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecode, ignoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, readFromMemory);

    std::optional<Image> image;
    PngHeader header;
    if (readHeaderAndSetTransforms(png, info, &header)) {
        std::optional<GrowingImage> picture =
            GrowingImage::reserve(static_cast<int>(header.width), static_cast<int>(header.height));
        if (picture && readRows(png, header.passes, &*picture))
            image = std::move(*picture).finish();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

}  // namespace vorlim::codecs
