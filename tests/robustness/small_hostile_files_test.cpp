// Small files whose data cannot fill the picture they claim: what such a file costs must grow
// with the data it holds. Each decode runs in a child process, so its peak memory is its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "image/codecs/image_codecs.h"
#include "support/child_decode.h"
#include "support/hostile_images.h"

namespace vorlim {
namespace {

using test::decodeInChild;
using test::FaxCoding;
using test::FileBytes;

constexpr std::uint16_t kSide = 16384;  // 16384 x 16384 = 2^28 pixels, the size limit
constexpr long kFewMegabytesKb = 64 * 1024;

struct HostileFile {
    const char* name;
    FileBytes bytes;
    bool decodes;  // a well-formed file with little to decode still decodes

    friend void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }
};

class SmallHostileFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(SmallHostileFile, CostsLittleMemory) {
    const HostileFile& file = GetParam();
    const test::ChildDecode outcome = decodeInChild(file.bytes);
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_EQ(outcome.decoded, file.decodes);
    // The claimed picture alone would be 1 GiB.
    const std::uint64_t claimedBytes = std::uint64_t{kSide} * kSide * 4;
    EXPECT_LT(outcome.peakGrowthKb, kFewMegabytesKb + test::sanitizerShadowKb(claimedBytes));
    std::printf("%s: %zu bytes, peak memory growth %ld KiB\n", file.name, file.bytes.size(),
                outcome.peakGrowthKb);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmallHostileFile,
    ::testing::Values(
        HostileFile{"progressive_jpeg_without_data", test::progressiveJpegWithoutData(kSide),
                    false},
        HostileFile{"progressive_jpeg_with_empty_scans",
                    test::progressiveJpegWithEmptyScans(kSide, 999), false},
        HostileFile{"fax_t6_tiff", test::faxTiff(FaxCoding::T6, kSide, FileBytes(512, 0xFF)),
                    false},
        HostileFile{"fax_t4_tiff", test::faxTiff(FaxCoding::T4, kSide, test::junk(512)), false},
        HostileFile{"junk_fax_tiff_with_data_for_every_row",
                    test::faxTiff(FaxCoding::T6, kSide, test::junk(3000)), false},
        HostileFile{"fax_run_length_tiff",
                    test::faxTiff(FaxCoding::RunLength, kSide, test::junk(512)), false},
        HostileFile{"png_with_text_chunks", test::pngWithTextChunks(30, std::size_t{60} << 20),
                    true},
        HostileFile{"junk_one_bit_png", test::junkOneBitPng(kSide, 31000), false},
        HostileFile{"junk_gif", test::junkGif(kSide, 30000), false},
        HostileFile{"empty_run_length_bmp", test::emptyRunLengthBmp(kSide), false}),
    [](const ::testing::TestParamInfo<HostileFile>& row) { return std::string(row.param.name); });

TEST(SmallHostileFiles, AProgressiveJpegMayPassOverItsBlocksOnlyAsOftenAsRealFilesDo) {
    const std::optional<Image> image = decodeImage(test::progressiveGreyJpeg(1024, 10));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 1024);
    EXPECT_EQ(image->pixel(100, 100), (Rgba8{128, 128, 128, 255}));
    // Each pass costs time over the whole picture however little data it holds.
    EXPECT_FALSE(decodeImage(test::progressiveGreyJpeg(1024, 999)).has_value());
}

TEST(SmallHostileFiles, FaxDataThatCodesEveryRowDecodes) {
    // A T.6 row the same as the blank row above it is one bit.
    const std::optional<Image> white =
        decodeImage(test::faxTiff(FaxCoding::T6, 64, FileBytes(8, 0xFF)));
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(white->width, 64);
    EXPECT_EQ(white->pixel(63, 63), (Rgba8{255, 255, 255, 255}));
    // Enough bytes for every row, but bad code words: libtiff blanks the rows it cannot read.
    EXPECT_FALSE(decodeImage(test::faxTiff(FaxCoding::T6, 64, test::junk(64))).has_value());
}

TEST(SmallHostileFiles, ATiffDecodesIntoItsPictureWithoutASecondCopy) {
    constexpr std::uint16_t kTiffSide = 4096;
    const long pictureKb = long{kTiffSide} * kTiffSide * 4 / 1024;
    for (const FileBytes& file :
         {test::greyTiff(kTiffSide),
          test::faxTiff(FaxCoding::T6, kTiffSide, FileBytes(kTiffSide / 8, 0xFF))}) {
        const test::ChildDecode outcome = decodeInChild(file);
        ASSERT_TRUE(outcome.decoded);
        ASSERT_EQ(outcome.width, kTiffSide);
        EXPECT_LT(outcome.peakGrowthKb, pictureKb * 5 / 4);
    }
}

TEST(SmallHostileFiles, APaletteTiffWithoutItsColourMapIsUndecodable) {
    const std::optional<Image> whole = decodeImage(test::paletteTiff(false));
    ASSERT_TRUE(whole.has_value());
    EXPECT_NE(whole->pixel(1, 0).r, whole->pixel(1, 0).g) << "the colour map gives colours";
    EXPECT_FALSE(decodeImage(test::paletteTiff(true)).has_value());
}

}  // namespace
}  // namespace vorlim
