#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

// The files `pack` wrote for these sets before any packing option existed. Without the new
// options it must keep writing them byte for byte. The PNGs were written again when the deflate
// became chunked: their header and inflated rows are the earlier files' exactly.
const fs::path kExpected = fs::path(VORLIM_TEST_DATA_DIR) / "pack-defaults";

const std::vector<std::string> kMixedSet{"png/pngsuite/basn6a08.png",
                                         "png/pngsuite/basn4a16.png",
                                         "png/pngsuite/bgan6a16.png",
                                         "png/pngsuite/basn2c08.png",
                                         "png/pngsuite/cdfn2c08.png",
                                         "png/pngsuite/cdhn2c08.png",
                                         "png/pngsuite/s01n3p01.png",
                                         "png/pngsuite/s37n3p04.png",
                                         "bmp/bmpsuite-2.8/g/pal8.bmp",
                                         "bmp/bmpsuite-2.8/g/pal8w125.bmp",
                                         "bmp/bmpsuite-2.8/g/pal8nonsquare.bmp",
                                         "bmp/bmpsuite-2.8/g/rgb24.bmp",
                                         "bmp/bmpsuite-2.8/g/rgb32bf.bmp",
                                         "bmp/bmpsuite-2.8/g/pal4.bmp",
                                         "bmp/bmpsuite-2.8/g/pal1.bmp",
                                         "bmp/bmpsuite-2.8/g/rgb16-565.bmp",
                                         "ico/image-rs/ref/lenient-bpp.ico.png",
                                         "tga/ftrvxmtrx/rgb24_top_left.tga"};

// The layout stores the image paths as given, so the images are named relative to the corpora.
class PackDefaults : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(VORLIM_CORPORA_DIR);
    }
    void TearDown() override { fs::current_path(previous_); }

    int run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = runCli(args, out, err, false);
        EXPECT_EQ(status, kExitSuccess) << err.str();
        return status;
    }

    void expectSameFile(const std::string& written, const std::string& expected) {
        EXPECT_EQ(test::readFileText(tmp.file(written)), test::readFileText(kExpected / expected))
            << written << " differs from " << expected;
    }

    test::TempDir tmp;

  private:
    fs::path previous_;
};

TEST_F(PackDefaults, MixedSetOnA512CanvasWithItsLayout) {
    std::vector<std::string> args{
        "pack", "--canvas", "512", "--layout", tmp.file("mixed.layout"), "-o", tmp.file("mixed")};
    args.insert(args.end(), kMixedSet.begin(), kMixedSet.end());
    ASSERT_EQ(run(args), kExitSuccess);
    expectSameFile("mixed.png", "mixed.png");
    expectSameFile("mixed.xml", "mixed.xml");
    expectSameFile("mixed.layout", "mixed.layout");
}

TEST_F(PackDefaults, DefaultCanvasWithOneImageGivenTwice) {
    ASSERT_EQ(run({"pack", "-o", tmp.file("small.png"), "png/pngsuite/basn6a08.png",
                   "png/pngsuite/cdfn2c08.png", "png/pngsuite/basn6a08.png",
                   "bmp/bmpsuite-2.8/g/pal8w124.bmp", "png/pngsuite/s01n3p01.png"}),
              kExitSuccess);
    expectSameFile("small.png", "small.png");
    expectSameFile("small.xml", "small.xml");
}

}  // namespace
}  // namespace vorlim::cli
