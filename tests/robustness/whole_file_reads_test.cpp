// A file is judged by its first bytes before it is read: one that no decoder reads, or that is
// larger than its format or a layout can be, costs no memory, and of one whose first bytes give
// its picture's size no more is read than that picture can need.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

#include "document/layout_files.h"
#include "image/codecs/image_codecs.h"
#include "image/image.h"
#include "image/png/png_writer.h"
#include "support/child_decode.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

using namespace std::string_view_literals;

constexpr long kFewMegabytesKb = 64 * 1024;

// A sparse file of `size` bytes that begins with `head`: large, but it takes no disk.
bool writeSparseFile(const std::string& path, std::string_view head, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                    ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

struct LargeFile {
    const char* name;
    std::string_view head;
    off_t size;
};

class LargeFileNamedAsAnImage : public ::testing::TestWithParam<LargeFile> {};

TEST_P(LargeFileNamedAsAnImage, IsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir.file("large");
    ASSERT_TRUE(writeSparseFile(path, GetParam().head, GetParam().size));
    const test::ChildDecode outcome =
        test::runInChild([&] { return test::outcomeOf(loadImageFile(path)); });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_FALSE(outcome.decoded);
    EXPECT_LT(outcome.peakGrowthKb, kFewMegabytesKb);
}

constexpr off_t kGiB = off_t{1} << 30;

INSTANTIATE_TEST_SUITE_P(
    Files, LargeFileNamedAsAnImage,
    ::testing::Values(LargeFile{"text", "not an image at all, only text", kGiB},
                      LargeFile{"gif_larger_than_any_gif", "GIF89a", kGiB},
                      LargeFile{"bmp_larger_than_any_bmp", "BM\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv,
                                kGiB * 3 / 2}),
    [](const ::testing::TestParamInfo<LargeFile>& row) { return std::string(row.param.name); });

TEST(WholeFileReads, ALayoutLargerThanAnyLayoutIsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir.file("huge.layout");
    ASSERT_TRUE(writeSparseFile(path, "1|0.00|0.00|1.00|1.00|B64:|B64:|0\r\n",
                                static_cast<off_t>(kMaxLayoutFileBytes) + 1));
    const test::ChildDecode outcome = test::runInChild([&] {
        Editor editor;
        return test::ChildDecode{readLayoutFile(editor, path) == LayoutReadResult::CouldNotRead};
    });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded) << "could not read";
    EXPECT_LT(outcome.peakGrowthKb, kFewMegabytesKb);
}

TEST(WholeFileReads, TheLimitsFitEachFormat) {
    auto bytes = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    EXPECT_EQ(imageReadLimit(bytes("plain text")).maxFileBytes, 0u);
    EXPECT_EQ(imageReadLimit({}).maxFileBytes, 0u);
    // A GIF's codes take at most 12 bits a pixel; an uncompressed 16-bit RGBA PNG 8 bytes.
    EXPECT_LT(imageReadLimit(bytes("GIF89a")).maxFileBytes, std::uint64_t{1} << 30);
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_GE(imageReadLimit(png).maxFileBytes, std::uint64_t(kMaxImagePixels) * 8);
}

// A picture with its size in the first bytes, followed by a gigabyte of anything.
struct PaddedImage {
    const char* name;
    // Made when the test runs: made while the tests are listed, the PNG writer's threads would
    // start in every process of this binary, the listing's own under ThreadSanitizer included.
    std::string (*picture)();
};

class PaddedImageFile : public ::testing::TestWithParam<PaddedImage> {};

TEST_P(PaddedImageFile, IsReadOnlyAsFarAsItsPictureCanNeedAndStillDecodes) {
    test::TempDir dir;
    const std::string path = dir.file("padded");
    ASSERT_TRUE(writeSparseFile(path, GetParam().picture(), kGiB));
    const test::ChildDecode outcome =
        test::runInChild([&] { return test::outcomeOf(loadImageFile(path)); });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded);
    EXPECT_LT(outcome.peakGrowthKb, kFewMegabytesKb);
}

std::string pngOf(int width, int height) {
    Image image = *Image::create(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    test::TempDir dir;
    EXPECT_TRUE(writePngFile(image, dir.file("p.png")));
    return test::readFileText(dir.file("p.png"));
}

// A 2 x 2 24-bit BMP with a 40-byte header.
std::string bmp2x2() {
    std::string file = "BM";
    const auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    const auto le16 = [&](std::uint16_t v) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>(v >> 8);
    };
    le32(70), le32(0), le32(54);                    // file size, reserved, pixel data
    le32(40), le32(2), le32(2), le16(1), le16(24);  // header, width, height, planes, bits
    le32(0), le32(16), le32(0), le32(0), le32(0), le32(0);
    file += std::string("\xFF\0\0\0\xFF\0\0\0", 8);  // two pixels and padding, twice
    file += std::string("\0\0\xFF\xFF\xFF\xFF\0\0", 8);
    return file;
}

INSTANTIATE_TEST_SUITE_P(Files, PaddedImageFile,
                         ::testing::Values(PaddedImage{"png", [] { return pngOf(24, 42); }},
                                           PaddedImage{"bmp", bmp2x2}),
                         [](const ::testing::TestParamInfo<PaddedImage>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace vorlim
