// ImageMagick, a decoder of its own beside libpng and stb_image, on each form the optimizing
// writer chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "image/png/png_writer.h"
#include "support/png_forms.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool onPath(const std::string& command) {
    return std::system(("command -v " + command + " > /dev/null 2>&1").c_str()) == 0;
}

// ImageMagick 7's command, else 6's; empty when neither is installed.
std::string imageMagick() {
    if (onPath("magick")) return "magick";
    if (onPath("convert")) return "convert";
    return {};
}

// The file as ImageMagick decodes it, written out as raw 8-bit RGBA: the raw writer keeps the
// colour of transparent pixels, and gives opaque alpha to a file without an alpha channel.
PixelBytes rgbaByImageMagick(const std::string& command, const std::string& path) {
    PixelBytes pixels;
    if (FILE* pipe =
            popen((command + " " + quoted(path) + " -depth 8 RGBA:- 2>/dev/null").c_str(), "r")) {
        std::uint8_t buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            pixels.insert(pixels.end(), buffer, buffer + n);
        pclose(pipe);
    }
    return pixels;
}

class PngImageMagickTest : public ::testing::TestWithParam<test::FormCase> {};

TEST_P(PngImageMagickTest, DecodesEveryOptimizedFormToTheSamePixels) {
    const std::string command = imageMagick();
    if (command.empty()) {
        GTEST_SKIP() << "ImageMagick is not installed (apt-get install imagemagick); the "
                        "optimized files were not read by it";
    }
    const test::FormCase& form = GetParam();
    const Image image = form.make();
    const test::TempDir dir;
    const std::string path = dir.file(form.name + ".png");
    ASSERT_TRUE(writePngFile(image, path, {.filter = PngFilter::Smallest, .optimize = true}));
    ASSERT_EQ(test::readFileBytes(path).at(25), static_cast<std::uint8_t>(form.colourType));
    EXPECT_EQ(rgbaByImageMagick(command, path), image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sheets, PngImageMagickTest, ::testing::ValuesIn(test::kForms),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace vorlim
