// Hostile and odd input: empty buffers, files that claim enormous sizes, odd paths, and the
// alpha conventions that are easy to get wrong.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "corpus_manifest.h"
#include "image/codecs/image_codecs.h"
#include "io/file_read.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

using Bytes = std::vector<std::uint8_t>;

void putLe(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putBe(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes chunk = {'I', 'H', 'D', 'R'};
    putBe(chunk, width, 4);
    putBe(chunk, height, 4);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    putBe(b, 13, 4);
    b.insert(b.end(), chunk.begin(), chunk.end());
    putBe(b, crc32(0, chunk.data(), static_cast<uInt>(chunk.size())), 4);
    return b;
}

// A BMP with a 40-byte header; the pixel rows follow when given.
Bytes bmp(std::int32_t width, std::int32_t height, int bitCount, const Bytes& pixels = {}) {
    Bytes b = {'B', 'M'};
    putLe(b, 54 + pixels.size(), 4);
    putLe(b, 0, 4);
    putLe(b, 54, 4);
    putLe(b, 40, 4);
    putLe(b, static_cast<std::uint32_t>(width), 4);
    putLe(b, static_cast<std::uint32_t>(height), 4);
    putLe(b, 1, 2);
    putLe(b, static_cast<std::uint64_t>(bitCount), 2);
    for (int i = 0; i < 6; ++i) putLe(b, 0, 4);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes gifClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    putLe(b, width, 2);
    putLe(b, height, 2);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two-colour global table
    b.push_back(',');
    putLe(b, 0, 4);
    putLe(b, width, 2);
    putLe(b, height, 2);
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
    return b;
}

Bytes tiffClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes b = {'I', 'I', 42, 0};
    putLe(b, 8, 4);
    const std::pair<std::uint16_t, std::uint32_t> tags[] = {
        {256, width}, {257, height}, {258, 8},      {259, 1},         {262, 1},
        {273, 200},   {277, 1},      {278, height}, {279, 0xFFFFFFFF}};
    putLe(b, std::size(tags), 2);
    for (const auto& [tag, value] : tags) {
        putLe(b, tag, 2);
        putLe(b, 4, 2);  // LONG
        putLe(b, 1, 4);
        putLe(b, value, 4);
    }
    putLe(b, 0, 4);
    b.resize(256, 0);
    return b;
}

Bytes tgaClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLe(b, width, 2);
    putLe(b, height, 2);
    b.insert(b.end(), {32, 8});
    b.resize(1024, 0);
    return b;
}

TEST(DecodeImage, EmptyAndTinyBuffersGiveNone) {
    EXPECT_FALSE(decodeImage({}));
    for (const Bytes& b : {Bytes{0x89, 'P', 'N', 'G'}, Bytes{0xFF, 0xD8, 0xFF}, Bytes{'B', 'M'},
                           Bytes{'G', 'I', 'F', '8', '9', 'a'}, Bytes{'I', 'I', 42, 0},
                           Bytes{0, 0, 1, 0, 1, 0}, Bytes(17, 0)})
        EXPECT_FALSE(decodeImage(b));
}

TEST(DecodeImage, RefusesHugeClaimedSizesBeforeAllocating) {
    const std::pair<const char*, Bytes> cases[] = {
        {"png 100000x100000", pngClaiming(100000, 100000)},
        {"png 32769x1", pngClaiming(32769, 1)},
        {"png 20000x20000 (over 2^28 pixels)", pngClaiming(20000, 20000)},
        {"bmp 100000x100000", bmp(100000, 100000, 24)},
        {"bmp top-down 100000x100000", bmp(100000, -100000, 24)},
        {"gif 65535x65535", gifClaiming(65535, 65535)},
        {"tiff 100000x100000", tiffClaiming(100000, 100000)},
        {"tga 65535x65535", tgaClaiming(65535, 65535)},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(decodeImage(bytes)) << name;
}

TEST(DecodeImage, Bmp32WithAllAlphaZeroIsOpaque) {
    // Two pixels, blue-green-red-alpha, one row padded to four bytes.
    std::optional<Image> opaque = decodeImage(bmp(2, 1, 32, {10, 20, 30, 0, 40, 50, 60, 0}));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->pixel(0, 0), (Rgba8{30, 20, 10, 255}));
    EXPECT_EQ(opaque->pixel(1, 0), (Rgba8{60, 50, 40, 255}));

    std::optional<Image> alpha = decodeImage(bmp(2, 1, 32, {10, 20, 30, 0, 40, 50, 60, 128}));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->pixel(0, 0), (Rgba8{30, 20, 10, 0}));
    EXPECT_EQ(alpha->pixel(1, 0), (Rgba8{60, 50, 40, 128}));
}

TEST(DecodeImage, BmpRowsAreBottomUpUnlessHeightIsNegative) {
    const Bytes rows = {1, 2, 3, 0, 4, 5, 6, 0};  // two 1-pixel rows, each padded to 4 bytes
    std::optional<Image> bottomUp = decodeImage(bmp(1, 2, 24, rows));
    std::optional<Image> topDown = decodeImage(bmp(1, -2, 24, rows));
    ASSERT_TRUE(bottomUp && topDown);
    EXPECT_EQ(bottomUp->pixel(0, 0), (Rgba8{6, 5, 4, 255}));
    EXPECT_EQ(topDown->pixel(0, 0), (Rgba8{3, 2, 1, 255}));
}

// A private temporary folder for tests that need real files.
class FileFixture : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return tmp_.file(name); }

    test::TempDir tmp_;
    std::filesystem::path dir_ = tmp_.path();
};

using LoadImageFile = FileFixture;

TEST_F(LoadImageFile, GivesNoneForEmptyMissingAndNonFilePaths) {
    EXPECT_FALSE(loadImageFile(""));
    EXPECT_FALSE(loadImageFile(path("missing.png")));
    EXPECT_FALSE(loadImageFile(dir_.string()));
    std::ofstream(path("empty.png")).close();
    EXPECT_FALSE(loadImageFile(path("empty.png")));
}

TEST_F(LoadImageFile, DetectsTheFormatFromTheContent) {
    const std::string png = testing::corporaDir() + "/png/pngsuite/basn6a08.png";
    const std::string misnamed = path("really-a-png.bmp");
    std::filesystem::copy_file(png, misnamed);
    std::optional<Image> original = loadImageFile(png), copy = loadImageFile(misnamed);
    ASSERT_TRUE(original && copy);
    EXPECT_EQ(original->pixels, copy->pixels);
}

using TiffAlpha = FileFixture;

// libtiff's RGBA reader premultiplies unassociated alpha and keeps associated alpha
// premultiplied; both must come out straight.
TEST_F(TiffAlpha, AssociatedAndUnassociatedAlphaComeOutStraight) {
    struct Case {
        std::uint16_t extraSample;
        std::uint8_t stored[4];
        Rgba8 expected;
    };
    const Case cases[] = {
        {EXTRASAMPLE_UNASSALPHA, {200, 100, 0, 128}, {200, 100, 0, 128}},
        {EXTRASAMPLE_ASSOCALPHA, {100, 50, 0, 128}, {199, 100, 0, 128}},
        {EXTRASAMPLE_ASSOCALPHA, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string file = path("alpha.tiff");
        TIFF* tif = TIFFOpen(file.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &c.extraSample);
        std::uint8_t row[4] = {c.stored[0], c.stored[1], c.stored[2], c.stored[3]};
        ASSERT_EQ(TIFFWriteScanline(tif, row, 0, 0), 1);
        TIFFClose(tif);

        std::optional<Image> image = loadImageFile(file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixel(0, 0), c.expected) << "extra sample " << c.extraSample;
    }
}

}  // namespace
}  // namespace vorlim
