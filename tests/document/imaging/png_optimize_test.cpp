#include <gtest/gtest.h>
#include <tbb/info.h>

#include <functional>
#include <string>
#include <vector>

#include "document/imaging/png_reduce.h"
#include "document/imaging/png_writer.h"
#include "document/worker_threads.h"
#include "png_test_support.h"

namespace vorlim {
namespace {

// 37 x 150: an odd width leaves spare bits at the end of packed rows, and the rows span three
// of the bands counted apart.
constexpr int kWidth = 37;
constexpr int kHeight = 150;

// Colour `i` of `count` covers a run of pixels in reading order, so that each band holds only
// some of the colours and the whole set appears only when the bands are joined.
Image ramp(int count, const std::function<Rgba8(int)>& colour) {
    Image image = *Image::create(kWidth, kHeight);
    const long long pixels = static_cast<long long>(kWidth) * kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const long long at = static_cast<long long>(y) * kWidth + x;
            image.setPixel(x, y, colour(static_cast<int>(at * count / pixels)));
        }
    return image;
}

Rgba8 opaqueColour(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
            static_cast<std::uint8_t>(40 + i * 7), 255};
}

Rgba8 translucentColour(int i) {
    Rgba8 colour = opaqueColour(i);
    colour.a = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 128);
    return colour;
}

// Fully transparent pixels of different colours, beside two opaque ones.
Rgba8 transparentOfManyColours(int i) {
    if (i < 2) return opaqueColour(i);
    return {static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i * 3), 9, 0};
}

Rgba8 grey(int i) {
    const auto level = static_cast<std::uint8_t>(i);
    return {level, level, level, 255};
}

Rgba8 greyWithAlpha(int i) {
    const auto level = static_cast<std::uint8_t>(i);
    return {level, level, level, static_cast<std::uint8_t>(i / 256 * 100 + 50)};
}

struct FormCase {
    std::string name;
    std::function<Image()> make;
    PngColourType colourType;
    int bitDepth;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

const FormCase kForms[] = {
    {"OneColour", [] { return ramp(1, opaqueColour); }, PngColourType::Palette, 1},
    {"TwoColours", [] { return ramp(2, opaqueColour); }, PngColourType::Palette, 1},
    {"FourColours", [] { return ramp(4, opaqueColour); }, PngColourType::Palette, 2},
    {"SixteenColours", [] { return ramp(16, opaqueColour); }, PngColourType::Palette, 4},
    {"SeventeenColours", [] { return ramp(17, opaqueColour); }, PngColourType::Palette, 8},
    {"256Colours", [] { return ramp(256, opaqueColour); }, PngColourType::Palette, 8},
    {"257OpaqueColours", [] { return ramp(257, opaqueColour); }, PngColourType::Rgb, 8},
    {"257TranslucentColours", [] { return ramp(257, translucentColour); }, PngColourType::Rgba, 8},
    {"TranslucentPalette", [] { return ramp(200, translucentColour); }, PngColourType::Palette, 8},
    {"TransparentPixelsOfDifferentColours", [] { return ramp(12, transparentOfManyColours); },
     PngColourType::Palette, 4},
    {"ManyTransparentColours", [] { return ramp(400, transparentOfManyColours); },
     PngColourType::Rgba, 8},
    {"FewGreys", [] { return ramp(3, grey); }, PngColourType::Palette, 2},
    {"ManyGreys", [] { return ramp(256, grey); }, PngColourType::Grey, 8},
    {"GreyWithAlpha", [] { return ramp(400, greyWithAlpha); }, PngColourType::GreyAlpha, 8},
    {"Empty", [] { return *Image::create(kWidth, kHeight); }, PngColourType::Palette, 1},
};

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

TEST_P(PngOptimizeTest, ChoosesTheSmallestFormAndDecodesToTheSamePixels) {
    const FormCase& c = GetParam();
    const Image image = c.make();
    for (const PngFilter filter : {PngFilter::None, PngFilter::Adaptive, PngFilter::Smallest}) {
        const std::optional<std::vector<std::uint8_t>> png =
            encodePng(image, {.filter = filter, .optimize = true});
        ASSERT_TRUE(png);
        EXPECT_EQ(colourTypeOf(*png), static_cast<std::uint8_t>(c.colourType));
        EXPECT_EQ(bitDepthOf(*png), c.bitDepth);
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
    for (const Image& image : {test::pixelArtSheet(2400, 1800), test::smoothSheet(1200, 900)}) {
        setWorkerThreads(1);
        const std::optional<std::vector<std::uint8_t>> oneThread =
            encodePng(image, {.filter = PngFilter::Smallest, .optimize = true});
        ASSERT_TRUE(oneThread);
        EXPECT_EQ(test::rgbaOfPng(*oneThread), image.pixels);
        setWorkerThreads(0);
        EXPECT_EQ(encodePng(image, {.filter = PngFilter::Smallest, .optimize = true}), oneThread);
    }
}

// tRNS may stop after the last colour that is not opaque, so those come first.
TEST(PngPixelFormTest, PaletteListsTheColoursThatAreNotOpaqueFirst) {
    const PngPixelForm form = smallestPixelForm(ramp(12, transparentOfManyColours));
    ASSERT_EQ(form.palette.size(), 12U);
    for (std::size_t i = 0; i < form.palette.size(); ++i) {
        EXPECT_EQ(form.palette[i].a == 255, i >= 10) << "entry " << i;
    }
}

}  // namespace
}  // namespace vorlim
