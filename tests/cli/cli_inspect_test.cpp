/*
 * Runs the inspect command in process through runCli and checks its exit status, its JSON report
 * and its text. The fixture gives each test a temporary folder and empties both streams before
 * each run, so an assertion sees the output of the last command only. One test packs a real image
 * and inspects the atlases that come out, the other feeds in a faulty atlas and bad command lines.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

const std::string kRgbaPng = std::string(VORLIM_CORPORA_DIR) + "/png/pngsuite/basn6a08.png";

class CliInspect : public testing::Test {
  protected:
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }
    test::TempDir tmp;
    std::ostringstream out, err;
};

// What pack writes, inspect reads in each format: the same sheet, sprites and share covered.
TEST_F(CliInspect, ReadsWhatPackWritesInEachFormat) {
    ASSERT_EQ(run({"pack", "-q", "-o", tmp.file("sheet"), "--format", "starling", "--format",
                   "json-hash", "--format", "libgdx", kRgbaPng}),
              kExitSuccess)
        << err.str();
    ASSERT_EQ(run({"inspect", "--json", tmp.file("sheet.xml"), tmp.file("sheet.json"),
                   tmp.file("sheet.atlas")}),
              kExitSuccess)
        << err.str();
    const nlohmann::json report = nlohmann::json::parse(out.str());
    ASSERT_EQ(report["atlases"].size(), 3u);
    for (const nlohmann::json& atlas : report["atlases"]) {
        const nlohmann::json& sheet = atlas["sheets"].at(0);
        EXPECT_EQ(sheet["width"], 1024);
        EXPECT_EQ(sheet["sprites"], 1);
        // One 32x32 sprite on a 1024x1024 sheet covers 1024 / 1048576, about 0.00098, which the
        // text output below rounds to 0.1%.
        EXPECT_DOUBLE_EQ(sheet["covered"].get<double>(), 32.0 * 32 / (1024.0 * 1024));
        EXPECT_EQ(sheet["videoMemory"]["RGBA8888"], 1024 * 1024 * 4);
        // Blocks are counted whole: 1024 / 6 is 170.7, so 171 a side, at 16 bytes each.
        EXPECT_EQ(sheet["videoMemory"]["ASTC_6x6"], 171 * 171 * 16);
        EXPECT_EQ(sheet["videoMemory"]["ETC2_RGBA"], 1024 * 1024);
        EXPECT_TRUE(atlas["problems"].empty()) << atlas["problems"].dump();
    }
    EXPECT_EQ(run({"inspect", tmp.file("sheet.json")}), kExitSuccess);
    EXPECT_NE(out.str().find("1024x1024, 1 sprite, 0.1% covered"), std::string::npos) << out.str();
    // 128 x 128 blocks of 16 bytes make 256 KiB, 256 x 256 blocks of 8 bytes make 512 KiB.
    EXPECT_NE(out.str().find("ASTC 8x8 256.0 KiB, BC1 512.0 KiB"), std::string::npos) << out.str();
}

TEST_F(CliInspect, ProblemsFailTheRunOnlyWhenStrict) {
    // The sprite is 4x4 but the sheet only 2x2, so its right and bottom edges lie outside.
    test::writeFileText(tmp.path() / "a.json",
                        R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}},
                            "meta": {"image": "gone.png", "size": {"w": 2, "h": 2}}})");
    EXPECT_EQ(run({"inspect", tmp.file("a.json")}), kExitSuccess);
    EXPECT_NE(out.str().find("problem: the sprite 'a' at 0,0 4x4 lies outside its sheet of 2x2"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({"inspect", "--strict", tmp.file("a.json")}), kExitFailure);
    // An atlas that cannot be read fails the run even without --strict.
    EXPECT_EQ(run({"inspect", tmp.file("missing.json")}), kExitFailure);
    EXPECT_NE(err.str().find("cannot read the atlas"), std::string::npos) << err.str();
    EXPECT_EQ(run({"inspect"}), kExitUsage);
    EXPECT_EQ(run({"inspect", "--jsn", tmp.file("a.json")}), kExitUsage);
    EXPECT_NE(err.str().find("did you mean '--json'"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vorlim::cli
