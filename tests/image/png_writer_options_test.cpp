#include <gtest/gtest.h>
#include <png.h>
#include <tbb/info.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/worker_threads.h"
#include "image/png/parallel_deflate.h"
#include "image/png/png_writer.h"
#include "png_test_support.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

using test::filteredRowsOfPng;
using test::idatStream;
using test::pixelsOfPng;

// A column of one-pixel rows: every row is 5 filtered bytes, so the height sets the data size
// to the byte.
Image column(std::size_t filteredBytes) {
    Image image;
    image.width = 1;
    image.height = static_cast<int>(filteredBytes / 5);
    image.pixels.resize(static_cast<std::size_t>(image.height) * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7 / 5);
    return image;
}

struct SheetCase {
    std::string name;
    std::function<Image()> make;
};

const SheetCase kSheets[] = {
    {"Smooth", [] { return test::smoothSheet(1100, 700); }},
    {"Noisy", [] { return test::noiseImage(600, 500); }},
    {"PixelArt", [] { return test::pixelArtSheet(800, 420); }},
    {"Empty", [] { return *Image::create(1024, 1024); }},
    {"MostlyEmpty",
     [] {
         Image sheet = *Image::create(1024, 1024);
         const Image sprites = test::smoothSheet(300, 200);
         blendImage(sheet, sprites, 600, 700, BlendRule::SourceOver, boundsOf(sheet));
         return sheet;
     }},
    {"Mixed", [] { return test::mixedSheet(1040, 900); }},
    {"ExactlyFiveChunks", [] { return column(5 * kDeflateChunkBytes); }},
    {"JustAboveFiveChunks", [] { return column(5 * kDeflateChunkBytes + 5); }},
};

class PngWriterSheetTest : public ::testing::TestWithParam<SheetCase> {
  protected:
    void TearDown() override { setWorkerThreads(0); }
};

TEST_P(PngWriterSheetTest, SameBytesForAnyThreadCountAndReadsBackExactly) {
    const Image image = GetParam().make();
    ASSERT_EQ(image.pixels.size() % image.rowBytes(), 0U);
    for (const PngFilter filter : {PngFilter::None, PngFilter::Adaptive}) {
        const PngOptions options{.level = 9, .filter = filter};
        setWorkerThreads(1);
        const std::optional<std::vector<std::uint8_t>> oneThread = encodePng(image, options);
        ASSERT_TRUE(oneThread);
        for (const int threads : {2, tbb::info::default_concurrency()}) {
            setWorkerThreads(threads);
            EXPECT_EQ(encodePng(image, options), oneThread)
                << threads << " threads, filter " << static_cast<int>(filter);
        }
        EXPECT_EQ(pixelsOfPng(*oneThread), image.pixels);
        EXPECT_EQ(test::pixelsOfPngByStb(*oneThread), image.pixels);
        const std::optional<std::vector<std::uint8_t>> rows = filteredRowsOfPng(*oneThread, image);
        ASSERT_TRUE(rows) << "zlib inflates the stream";
        if (filter == PngFilter::None) {
            for (int y = 0; y < image.height; ++y) {
                const std::uint8_t* row = rows->data() + y * (image.rowBytes() + 1);
                ASSERT_EQ(row[0], 0) << "filter byte of row " << y;
                ASSERT_EQ(std::memcmp(row + 1, image.row(y), image.rowBytes()), 0) << "row " << y;
            }
        }
    }
}

// Deflating in chunks costs little beside one zlib stream of the same rows at level 9: a few
// bytes for every chunk's end.
TEST_P(PngWriterSheetTest, IsAboutAsSmallAsOneZlibStream) {
    const Image image = GetParam().make();
    const std::optional<std::vector<std::uint8_t>> png = encodePng(image);
    ASSERT_TRUE(png);
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < image.height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), image.row(y), image.row(y) + image.rowBytes());
    }
    uLongf single = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> stream(single);
    ASSERT_EQ(compress2(stream.data(), &single, rows.data(), static_cast<uLong>(rows.size()), 9),
              Z_OK);
    const std::size_t pngChunkBytes = 12 * (png->size() / 8192 + 3) + 8 + 13;
    const std::size_t deflateChunks = rows.size() / kDeflateChunkBytes + 1;
    EXPECT_LE(static_cast<double>(png->size() - pngChunkBytes),
              1.005 * static_cast<double>(single) + 32.0 * static_cast<double>(deflateChunks));
}

INSTANTIATE_TEST_SUITE_P(Sheets, PngWriterSheetTest, ::testing::ValuesIn(kSheets),
                         [](const auto& testCase) { return testCase.param.name; });

// Signature, IHDR, IDAT chunks of 8 KiB with a shorter last one, IEND: as libpng writes them.
TEST(PngWriterOptionsTest, LaysOutTheChunksAsLibpngDoes) {
    const std::optional<std::vector<std::uint8_t>> png =
        encodePng(test::noiseImage(300, 300), {.level = 9, .filter = PngFilter::Adaptive});
    ASSERT_TRUE(png);
    std::vector<std::pair<std::string, std::size_t>> chunks;
    for (std::size_t at = 8; at + 12 <= png->size();) {
        const std::size_t length = (std::size_t{(*png)[at]} << 24) |
                                   (std::size_t{(*png)[at + 1]} << 16) |
                                   (std::size_t{(*png)[at + 2]} << 8) | (*png)[at + 3];
        chunks.emplace_back(std::string(png->begin() + static_cast<long>(at + 4),
                                        png->begin() + static_cast<long>(at + 8)),
                            length);
        at += length + 12;
    }
    ASSERT_GE(chunks.size(), 4U);
    EXPECT_EQ(chunks.front(), std::make_pair(std::string("IHDR"), std::size_t{13}));
    EXPECT_EQ(chunks.back(), std::make_pair(std::string("IEND"), std::size_t{0}));
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].first, "IDAT") << i;
        if (i + 2 < chunks.size()) {
            EXPECT_EQ(chunks[i].second, 8192U) << i;
        }
    }
    EXPECT_LE(chunks[chunks.size() - 2].second, 8192U);
}

TEST(PngWriterOptionsTest, EveryLevelReadsBackExactlyWithZlibsHeaderForIt) {
    const Image image = test::smoothSheet(300, 200);
    std::size_t storedSize = 0;
    for (int level = 0; level <= 9; ++level) {
        const std::optional<std::vector<std::uint8_t>> png =
            encodePng(image, {.level = level, .filter = PngFilter::None});
        ASSERT_TRUE(png) << "level " << level;
        EXPECT_EQ(pixelsOfPng(*png), image.pixels) << "level " << level;
        const int levelBits = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
        EXPECT_EQ(idatStream(*png)[1] >> 6, levelBits) << "level " << level;
        if (level == 0) storedSize = png->size();
        if (level > 0) {
            EXPECT_LT(png->size(), storedSize / 2) << "level " << level;
        }
    }
    EXPECT_GT(storedSize, image.pixels.size()) << "level 0 stores the data";
}

TEST(PngWriterOptionsTest, RefusesALevelOutOfRange) {
    const Image image = test::smoothSheet(100, 100);
    EXPECT_FALSE(encodePng(image, {.level = -1}));
    EXPECT_FALSE(encodePng(image, {.level = 13}));
    test::TempDir folder;
    EXPECT_FALSE(writePngFile(image, folder.file("sheet.png"), {.level = 13}));
    EXPECT_TRUE(folder.entries().empty());
}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

// libpng left to its own adaptive filtering.
std::vector<std::uint8_t> libpngAdaptive(const Image& image) {
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::vector<int> filterTypesOf(const std::vector<std::uint8_t>& png, const Image& image) {
    const std::optional<std::vector<std::uint8_t>> rows = filteredRowsOfPng(png, image);
    if (!rows) return {};
    std::vector<int> types;
    for (int y = 0; y < image.height; ++y) types.push_back((*rows)[y * (image.rowBytes() + 1)]);
    return types;
}

TEST(PngWriterOptionsTest, AdaptiveFilteringChoosesLibpngsFilterForEveryRow) {
    const std::pair<std::string, Image> images[] = {
        {"smooth", test::smoothSheet(500, 400)},
        {"noisy", test::noiseImage(90, 60)},
        {"pixel art", test::pixelArtSheet(300, 300)},
    };
    for (const auto& [name, image] : images) {
        const std::optional<std::vector<std::uint8_t>> png =
            encodePng(image, {.level = 9, .filter = PngFilter::Adaptive});
        ASSERT_TRUE(png) << name;
        EXPECT_EQ(pixelsOfPng(*png), image.pixels) << name;
        const std::vector<int> types = filterTypesOf(*png, image);
        EXPECT_EQ(types, filterTypesOf(libpngAdaptive(image), image)) << name;
        EXPECT_GT(std::set<int>(types.begin(), types.end()).size(), 1U) << name;
    }
}

struct SmallestCase {
    std::string name;
    std::function<Image()> make;
    PngFilter winner;
};

class PngWriterSmallestTest : public ::testing::TestWithParam<SmallestCase> {};

TEST_P(PngWriterSmallestTest, KeepsTheSmallerOfNoneAndAdaptive) {
    const Image image = GetParam().make();
    const auto none = encodePng(image, {.level = 9, .filter = PngFilter::None});
    const auto adaptive = encodePng(image, {.level = 9, .filter = PngFilter::Adaptive});
    ASSERT_TRUE(none && adaptive);
    const auto smallest = encodePng(image, {.level = 9, .filter = PngFilter::Smallest});
    EXPECT_EQ(smallest, GetParam().winner == PngFilter::None ? none : adaptive);
    EXPECT_EQ(pixelsOfPng(*smallest), image.pixels);

    test::TempDir folder;
    ASSERT_TRUE(
        writePngFile(image, folder.file("sheet.png"), {.level = 9, .filter = PngFilter::Smallest}));
    EXPECT_EQ(test::readFileBytes(folder.file("sheet.png")), smallest);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PngWriterSmallestTest,
    ::testing::Values(
        SmallestCase{"Smooth", [] { return test::smoothSheet(600, 400); }, PngFilter::Adaptive},
        SmallestCase{"PixelArt", [] { return test::pixelArtSheet(600, 400); }, PngFilter::None}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(PngWriterOptionsTest, FileHoldsTheBytesEncodedWithTheSameOptions) {
    const Image image = test::smoothSheet(400, 300);
    test::TempDir folder;
    for (const PngOptions options : {PngOptions{.level = 3, .filter = PngFilter::None},
                                     PngOptions{.level = 9, .filter = PngFilter::Adaptive}}) {
        ASSERT_TRUE(writePngFile(image, folder.file("sheet.png"), options));
        EXPECT_EQ(test::readFileBytes(folder.file("sheet.png")), encodePng(image, options));
    }
}

}  // namespace
}  // namespace vorlim
