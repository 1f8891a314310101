#include <gtest/gtest.h>
#include <tbb/info.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "base/worker_threads.h"
#include "image/png/png_reduce.h"
#include "image/png/png_writer.h"
#include "png_test_support.h"
#include "support/png_forms.h"

namespace vorlim {
namespace {

using test::FormCase;
using test::kForms;

std::uint8_t bitDepthOf(const std::vector<std::uint8_t>& png) {
    return png.at(24);
}
std::uint8_t colourTypeOf(const std::vector<std::uint8_t>& png) {
    return png.at(25);
}

class PngOptimizeTest : public ::testing::TestWithParam<FormCase> {
  protected:
    void TearDown() override { setWorkerThreads(0); }
};

TEST_P(PngOptimizeTest, ChoosesTheSmallestForm) {
    const FormCase& c = GetParam();
    const PngPixelForm form = smallestPixelForm(c.make());
    EXPECT_EQ(form.colourType, c.colourType);
    EXPECT_EQ(form.bitDepth, c.bitDepth);
}

// The file is in that form, or plain RGBA where that is smaller (a palette's table costs more
// than it saves on a small image); never larger than the plain file, and always the same pixels.
TEST_P(PngOptimizeTest, NeverLargerThanThePlainFileAndDecodesToTheSamePixels) {
    const FormCase& c = GetParam();
    const Image image = c.make();
    for (const PngFilter filter : {PngFilter::None, PngFilter::Adaptive, PngFilter::Smallest}) {
        const std::optional<std::vector<std::uint8_t>> png =
            encodePng(image, {.filter = filter, .optimize = true});
        const std::optional<std::vector<std::uint8_t>> plain =
            encodePng(image, {.filter = filter == PngFilter::Smallest ? PngFilter::None : filter});
        ASSERT_TRUE(png);
        ASSERT_TRUE(plain);
        EXPECT_LE(png->size(), plain->size()) << "filter " << int(filter);
        if (colourTypeOf(*png) != static_cast<std::uint8_t>(PngColourType::Rgba)) {
            EXPECT_EQ(colourTypeOf(*png), static_cast<std::uint8_t>(c.colourType));
            EXPECT_EQ(bitDepthOf(*png), c.bitDepth);
        }
        EXPECT_EQ(test::rgbaOfPng(*png), image.pixels) << "libpng, filter " << int(filter);
        EXPECT_EQ(test::pixelsOfPngByStb(*png), image.pixels)
            << "stb_image, filter " << int(filter);
    }
}

TEST_P(PngOptimizeTest, SameBytesForAnyThreadCount) {
    const Image image = GetParam().make();
    const PngOptions options{.filter = PngFilter::Smallest, .optimize = true};
    setWorkerThreads(1);
    const std::optional<std::vector<std::uint8_t>> oneThread = encodePng(image, options);
    ASSERT_TRUE(oneThread);
    for (const int threads : {2, tbb::info::default_concurrency()}) {
        setWorkerThreads(threads);
        EXPECT_EQ(encodePng(image, options), oneThread) << threads << " threads";
    }
}

TEST_P(PngOptimizeTest, WithoutTheOptionStaysRgba) {
    const std::optional<std::vector<std::uint8_t>> png = encodePng(GetParam().make());
    ASSERT_TRUE(png);
    EXPECT_EQ(colourTypeOf(*png), static_cast<std::uint8_t>(PngColourType::Rgba));
    EXPECT_EQ(bitDepthOf(*png), 8);
}

INSTANTIATE_TEST_SUITE_P(Sheets, PngOptimizeTest, ::testing::ValuesIn(kForms),
                         [](const auto& testCase) { return testCase.param.name; });

// Thorough deflating goes in chunks of its own size: a palette sheet of several of them, RGB
// and RGBA sheets of many, each the same for any thread count and read back exactly.
TEST(PngOptimizeLargeTest, SheetsOfManyChunksAreTheSameForAnyThreadCount) {
    const std::pair<Image, PngColourType> sheets[] = {
        {test::pixelArtSheet(2400, 1800), PngColourType::Palette},
        {test::smoothSheet(1200, 900), PngColourType::Rgba}};
    for (const auto& [image, colourType] : sheets) {
        setWorkerThreads(1);
        const std::optional<std::vector<std::uint8_t>> oneThread =
            encodePng(image, {.filter = PngFilter::Smallest, .optimize = true});
        ASSERT_TRUE(oneThread);
        EXPECT_EQ(test::rgbaOfPng(*oneThread), image.pixels);
        EXPECT_EQ(colourTypeOf(*oneThread), static_cast<std::uint8_t>(colourType));
        setWorkerThreads(0);
        EXPECT_EQ(encodePng(image, {.filter = PngFilter::Smallest, .optimize = true}), oneThread);
    }
}

// The smallest file deflates only the filtering a sample says can win. On sheets where one
// wins clearly it must be that one: the file comes within a hundredth of the better of the
// files made with each filtering (whose plain files are filtered alike, so either may still be a
// little smaller).
TEST(PngOptimizeLargeTest, DeflatesTheFilteringThatWins) {
    for (const Image& image : {test::pixelArtSheet(2400, 1800), test::smoothSheet(1200, 900)}) {
        const auto withFilter = [&](PngFilter filter) {
            return encodePng(image, {.filter = filter, .optimize = true});
        };
        const std::optional<std::vector<std::uint8_t>> smallest = withFilter(PngFilter::Smallest);
        const std::optional<std::vector<std::uint8_t>> none = withFilter(PngFilter::None);
        const std::optional<std::vector<std::uint8_t>> adaptive = withFilter(PngFilter::Adaptive);
        ASSERT_TRUE(smallest && none && adaptive);
        EXPECT_LE(smallest->size() * 100, std::min(none->size(), adaptive->size()) * 101)
            << image.width << "x" << image.height << ": none " << none->size() << ", adaptive "
            << adaptive->size();
    }
}

// Small sheets of a few random colours, where a palette's table can outweigh what it saves.
TEST(PngOptimizeSmallTest, RandomSmallSheetsAreNeverLargerThanThePlainFile) {
    std::mt19937 random(27);
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + static_cast<int>(random() % 64);
        const int height = 1 + static_cast<int>(random() % 64);
        Image image = *Image::create(width, height);
        std::vector<Rgba8> colours(1 + random() % 300);
        for (Rgba8& colour : colours) {
            colour = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, colours[random() % colours.size()]);
        const std::optional<std::vector<std::uint8_t>> png =
            encodePng(image, {.filter = PngFilter::Smallest, .optimize = true});
        const std::optional<std::vector<std::uint8_t>> plain = encodePng(image);
        ASSERT_TRUE(png);
        ASSERT_TRUE(plain);
        EXPECT_LE(png->size(), plain->size()) << width << "x" << height << ", round " << round;
        EXPECT_EQ(test::rgbaOfPng(*png), image.pixels) << "round " << round;
    }
}

// tRNS may stop after the last colour that is not opaque, so those come first.
TEST(PngPixelFormTest, PaletteListsTheColoursThatAreNotOpaqueFirst) {
    const PngPixelForm form = smallestPixelForm(test::ramp(12, test::transparentOfManyColours));
    ASSERT_EQ(form.palette.size(), 12U);
    for (std::size_t i = 0; i < form.palette.size(); ++i) {
        EXPECT_EQ(form.palette[i].a == 255, i >= 10) << "entry " << i;
    }
}

}  // namespace
}  // namespace vorlim
