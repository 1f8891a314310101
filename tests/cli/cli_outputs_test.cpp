// What vorlim-pack writes and says about its outputs: file names that are not UTF-8, the reasons
// and lengths of its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "document/layout_text.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string(VORLIM_CORPORA_DIR) + "/png/pngsuite/basn6a08.png";

class CliOutputsTest : public testing::Test {
  protected:
    int run(const std::vector<std::string>& args) {
        std::ostringstream out, errors;
        const int status = runCli(args, out, errors, false);
        err = errors.str();
        return status;
    }

    test::TempDir dir;
    std::string err;
};

TEST_F(CliOutputsTest, AFileNameThatIsNotUtf8ExportsFromItsLayoutToTheSamePicture) {
    const std::string latin1 = dir.file("h\xE9ros\xFF.png");  // "héros" in Latin-1, and junk
    fs::copy_file(kPng, latin1);
    ASSERT_EQ(run({"pack", "-o", dir.file("packed"), "--layout", dir.file("packed.layout"), latin1,
                   kPng}),
              kExitSuccess)
        << err;
    ASSERT_EQ(run({"export", "--quiet", dir.file("packed.layout"), "-o", dir.file("exported")}),
              kExitSuccess)
        << err;
    EXPECT_EQ(err, "") << "every image of the layout is read";
    EXPECT_EQ(test::readFileBytes(dir.file("exported.png")),
              test::readFileBytes(dir.file("packed.png")));
    std::string xml = test::readFileText(dir.file("exported.xml"));
    xml.replace(xml.find("exported.png"), 12, "packed.png");
    EXPECT_EQ(xml, test::readFileText(dir.file("packed.xml")));
    EXPECT_NE(xml.find("name=\"h\uFFFDros\uFFFD\""), std::string::npos) << xml;
}

TEST_F(CliOutputsTest, LayoutNamingAFileTheRunReadsOrWritesIsRefused) {
    const std::string image = dir.file("hero.png");
    fs::copy_file(kPng, image);
    fs::create_symlink("hero.png", dir.file("link.png"));
    fs::create_hard_link(image, dir.file("hard.png"));
    test::writeFileText(dir.file("sheet.png"), "earlier png");
    test::writeFileText(dir.file("sheet.xml"), "earlier xml");
    struct Case {
        std::string layout;
        std::string named;
    };
    const Case cases[] = {
        {dir.file("sheet.png"), "the spritesheet"},
        {dir.file("./sheet.xml"), "the atlas XML"},
        {dir.file("hero.png"), "the image"},
        {dir.file("link.png"), "the image"},  // other names for the same file
        {dir.file("hard.png"), "the image"},
        {dir.file("sub/../hero.png"), "the image"},
    };
    fs::create_directory(dir.path() / "sub");
    for (const Case& c : cases) {
        EXPECT_EQ(run({"pack", "-o", dir.file("sheet"), "--layout", c.layout, image}), kExitUsage)
            << c.layout;
        EXPECT_NE(err.find("option '--layout' names " + c.named), std::string::npos) << err;
    }
    EXPECT_EQ(test::readFileText(dir.file("sheet.png")), "earlier png");
    EXPECT_EQ(test::readFileText(dir.file("sheet.xml")), "earlier xml");
    EXPECT_EQ(test::readFileBytes(image), test::readFileBytes(kPng));
    // A new file beside them is fine.
    EXPECT_EQ(run({"pack", "-o", dir.file("sheet"), "--layout", dir.file("a.layout"), image}),
              kExitSuccess)
        << err;
}

TEST_F(CliOutputsTest, StrictFailsOnAnyWarningBeforeAFileIsWritten) {
    const std::string layout = dir.file("in.layout");
    test::writeFileText(layout, serializeLayout({{1, 0, 0, 8, 8, dir.file("gone.png"), "a", 0, 0},
                                                 {1, 8, 0, 32, 32, kPng, "b", 0, 0}}));
    const std::vector<std::vector<std::string>> runs = {
        {"export", layout, "-o", dir.file("sheet")},
        {"pack", "-o", dir.file("sheet"), "--layout", dir.file("p.layout"), kPng,
         dir.file("gone.png")},
    };
    for (std::vector<std::string> args : runs) {
        EXPECT_EQ(run(args), kExitSuccess) << "warnings stay warnings by default: " << err;
        EXPECT_NE(err.find("warning: "), std::string::npos);
        for (const char* file : {"sheet.png", "sheet.xml", "p.layout"}) {
            fs::remove(dir.file(file));
        }
        args.push_back("--strict");
        EXPECT_EQ(run(args), kExitFailure) << args[0];
        EXPECT_NE(err.find("warning: "), std::string::npos) << err;
        EXPECT_NE(err.find("--strict: 1 warning; no file was written"), std::string::npos) << err;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.layout"})) << args[0];
    }
}

TEST_F(CliOutputsTest, TwentyWarningsOfAKindAreShownThenOneLineWithTheTotal) {
    std::vector<std::string> args = {"pack", "--quiet", "-o", dir.file("sheet"), kPng};
    for (int i = 0; i < 500; ++i) args.push_back(dir.file("missing" + std::to_string(i) + ".png"));
    ASSERT_EQ(run(args), kExitSuccess) << err;
    std::size_t lines = 0;
    for (char c : err) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 21u) << err;
    EXPECT_NE(err.find("missing19.png"), std::string::npos);
    EXPECT_EQ(err.find("missing20.png"), std::string::npos);
    EXPECT_TRUE(err.ends_with(
        "vorlim-pack: warning: 500 images were skipped in all; the first 20 are shown above\n"))
        << err;
}

TEST_F(CliOutputsTest, AVeryLongPathIsShownShortenedInTheMiddle) {
    const std::string longPath = dir.file(std::string(4000, 'x') + "\u00e9nd.png");
    ASSERT_EQ(run({"pack", "-q", "-o", dir.file("sheet"), kPng, longPath}), kExitSuccess);
    EXPECT_LT(err.size(), 400u) << err;
    EXPECT_NE(err.find("'" + dir.path().string()), std::string::npos) << "the start is kept";
    EXPECT_NE(err.find("...xxx"), std::string::npos);
    EXPECT_NE(err.find("x\u00e9nd.png': no such file"), std::string::npos) << "and the end";
}

}  // namespace
}  // namespace vorlim::cli
