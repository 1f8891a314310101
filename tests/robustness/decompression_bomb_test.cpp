// Small files that claim a picture up to the size limit (2^28 pixels, 1 GiB of RGBA) but carry
// far too little data for it must be refused before the raster is allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <utility>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "image/codecs/image_codecs.h"
#include "image/image.h"
#include "support/child_decode.h"

namespace vorlim {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putLe(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putBe(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putPngChunk(Bytes& b, const char* type, const Bytes& data) {
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    putBe(b, data.size(), 4);
    b.insert(b.end(), chunk.begin(), chunk.end());
    putBe(b, crc32(0, chunk.data(), static_cast<uInt>(chunk.size())), 4);
}

// A well-formed RGBA PNG whose image data holds only the first `rowsPresent` rows.
Bytes pngWithRows(std::uint32_t side, std::uint32_t rowsPresent) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe(header, side, 4);
    putBe(header, side, 4);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putPngChunk(b, "IHDR", header);
    const Bytes rows(rowsPresent * (1 + std::size_t{side} * 4), 0);
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
    packed.resize(packedSize);
    putPngChunk(b, "IDAT", packed);
    putPngChunk(b, "IEND", {});
    return b;
}

// One uncompressed strip that claims the whole picture; the file holds a few hundred bytes.
Bytes tiffBomb(std::uint32_t side) {
    Bytes b = {'I', 'I', 42, 0};
    putLe(b, 8, 4);
    const std::pair<std::uint16_t, std::uint32_t> tags[] = {
        {256, side}, {257, side}, {258, 8},    {259, 1},          {262, 1},
        {273, 200},  {277, 1},    {278, side}, {279, side * side}};
    putLe(b, std::size(tags), 2);
    for (const auto& [tag, value] : tags) {
        putLe(b, tag, 2);
        putLe(b, 4, 2);  // LONG
        putLe(b, 1, 4);
        putLe(b, value, 4);
    }
    putLe(b, 0, 4);
    b.resize(400, 0);
    return b;
}

// A frame on a screen, with two bytes of LZW data: one white pixel.
Bytes gifWithFrame(std::uint16_t screenSide, std::uint16_t frameSide) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    putLe(b, screenSide, 2);
    putLe(b, screenSide, 2);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.push_back(',');
    putLe(b, 0, 4);
    putLe(b, frameSide, 2);
    putLe(b, frameSide, 2);
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
    return b;
}

// Run-length coded: one packet of 128 pixels, then nothing.
Bytes tgaBomb(std::uint16_t side) {
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLe(b, side, 2);
    putLe(b, side, 2);
    b.insert(b.end(), {32, 8, 0xFF, 1, 2, 3, 255});
    return b;
}

// A real grey JPEG of `side` x 8 pixels whose header then claims `side` rows.
Bytes jpegBomb(std::uint16_t side) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = side;
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(side, 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes b(buffer, buffer + size);
    std::free(buffer);
    for (std::size_t i = 0; i + 6 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // start of frame: length, precision, height
            b[i + 5] = static_cast<std::uint8_t>(side >> 8);
            b[i + 6] = static_cast<std::uint8_t>(side);
            break;
        }
    }
    return b;
}

using test::decodeInChild;

TEST(DecompressionBomb, SmallFilesClaimingTheLargestPictureAreRefusedWithLittleMemory) {
    constexpr std::uint32_t kSide = 16384;  // 16384 x 16384 = 2^28 pixels, the limit
    ASSERT_TRUE(isAcceptableImageSize(kSide, kSide));
    const std::pair<const char*, Bytes> cases[] = {
        {"png", pngWithRows(kSide, 4)},
        {"tiff", tiffBomb(kSide)},
        {"gif", gifWithFrame(static_cast<std::uint16_t>(kSide), static_cast<std::uint16_t>(kSide))},
        {"tga", tgaBomb(static_cast<std::uint16_t>(kSide))},
        {"jpeg", jpegBomb(static_cast<std::uint16_t>(kSide))},
    };
    for (const auto& [format, bytes] : cases) {
        const test::ChildDecode outcome = decodeInChild(bytes);
        EXPECT_FALSE(outcome.decoded) << format;
        ASSERT_GE(outcome.peakGrowthKb, 0) << format << ": the child did not report";
        // A raster for the claimed size would be 1 GiB.
        EXPECT_LT(outcome.peakGrowthKb, 64 * 1024) << format;
        std::printf("%s bomb: %zu bytes on file, peak memory growth %ld KiB\n", format,
                    bytes.size(), outcome.peakGrowthKb);
    }
}

TEST(DecompressionBomb, AGifScreenAroundATinyFrameGivesTheFrameAlone) {
    const Bytes bytes = gifWithFrame(16384, 1);
    const test::ChildDecode outcome = decodeInChild(bytes);
    EXPECT_TRUE(outcome.decoded);
    EXPECT_LT(outcome.peakGrowthKb, 64 * 1024);
    const std::optional<Image> image = decodeImage(bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->pixel(0, 0), (Rgba8{255, 255, 255, 255}));
}

TEST(DecompressionBomb, APngWithAllItsRowsStillDecodes) {
    // The refusal rests on the data present, not on the size claimed.
    EXPECT_FALSE(decodeImage(pngWithRows(64, 4)).has_value());
    const std::optional<Image> image = decodeImage(pngWithRows(64, 64));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 64);
}

}  // namespace
}  // namespace vorlim
