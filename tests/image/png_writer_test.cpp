#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
#include "png_test_support.h"
#include "support/test_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "image/png/png_writer.h"
#include "io/file_write_faults.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

Image sampleImage(int width, int height) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
                            static_cast<std::uint8_t>((x ^ y) * 5),
                            static_cast<std::uint8_t>((x + 3 * y) % 256)});
    return image;
}

using test::idatStream;
using test::noiseImage;
using test::PngHeader;
using test::readPng;

TEST(PngWriterTest, WritesEightBitRgbaWithoutFilteringAtMaximumCompression) {
    const Image image = sampleImage(37, 23);
    const std::optional<std::vector<std::uint8_t>> png = encodePng(image);
    ASSERT_TRUE(png);

    PngHeader header;
    ASSERT_TRUE(readPng(*png, header));
    EXPECT_EQ(header.width, 37u);
    EXPECT_EQ(header.height, 23u);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(header.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(header.pixels, image.pixels);

    const std::vector<std::uint8_t> zlibStream = idatStream(*png);
    ASSERT_GE(zlibStream.size(), 2u);
    EXPECT_EQ(zlibStream[1] >> 6, 3) << "zlib header compression level bits";
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(23) * (1 + 37 * 4));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(
        uncompress(raw.data(), &rawSize, zlibStream.data(), static_cast<uLong>(zlibStream.size())),
        Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    for (int y = 0; y < 23; ++y) {
        const std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (1 + 37 * 4);
        EXPECT_EQ(row[0], 0) << "filter byte of row " << y;
        EXPECT_EQ(std::memcmp(row + 1, image.row(y), image.rowBytes()), 0) << "row " << y;
    }
}

TEST(PngWriterTest, RefusesAnEmptyImage) {
    EXPECT_FALSE(encodePng(Image{}));
    Image inconsistent{3, 3, {}};
    EXPECT_FALSE(encodePng(inconsistent));
}

class PngFileTest : public ::testing::Test {
  protected:
    static std::vector<std::uint8_t> contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    test::TempDir tmp_;
    fs::path folder_ = tmp_.path();
};

TEST_F(PngFileTest, FileHoldsTheEncodedBytes) {
    const Image image = sampleImage(64, 50);
    const fs::path path = folder_ / "sheet.png";
    ASSERT_TRUE(writePngFile(image, path.string()));
    EXPECT_EQ(contentOf(path), *encodePng(image));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(PngFileTest, AFailedWriteLeavesTheOldFileAndNoPartialFile) {
    const fs::path path = folder_ / "sheet.png";
    ASSERT_TRUE(writePngFile(sampleImage(8, 8), path.string()));
    const std::vector<std::uint8_t> before = contentOf(path);
    {
        ScopedFileWriteFault diskFull(FileWriteStep::Write, 1, ENOSPC);
        EXPECT_FALSE(writePngFile(noiseImage(400, 400), path.string()));
        EXPECT_TRUE(diskFull.fired());
    }
    EXPECT_EQ(contentOf(path), before);
    EXPECT_EQ(entries(), 1u);
    EXPECT_FALSE(writePngFile(sampleImage(8, 8), (folder_ / "missing" / "sheet.png").string()));
}

}  // namespace
}  // namespace vorlim
