#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
#include "support/test_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "document/imaging/png_writer.h"
#include "document/io/file_write_faults.h"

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

// Incompressible, so its PNG outgrows the writer's buffer and a failing write hits libpng.
Image noiseImage(int width, int height) {
    std::mt19937 random(3);
    Image image = *Image::create(width, height);
    for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
}

struct PngHeader {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<std::uint8_t> pixels;
};

struct ReadCursor {
    const std::vector<std::uint8_t>* bytes;
    std::size_t offset;
};

void readFromCursor(png_structp png, png_bytep out, png_size_t size) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cursor->offset + size > cursor->bytes->size()) png_error(png, "truncated");
    std::memcpy(out, cursor->bytes->data() + cursor->offset, size);
    cursor->offset += size;
}

// Reads with libpng and no transformations, so what comes back is what the file holds.
bool readPng(const std::vector<std::uint8_t>& bytes, PngHeader& header) {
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

std::vector<std::uint8_t> idatStream(const std::vector<std::uint8_t>& png) {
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
