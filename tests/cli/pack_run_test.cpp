#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "cli/cli.h"
#include "document/layout_text.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "support/test_files.h"
#include "support/xmllint.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

constexpr Rgba8 kBlock{200, 40, 10, 255};

Image filled(int width, int height, Rgba8 colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

struct Frame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    bool rotated = false;
    std::string frame;  // "frameX frameY frameWidth frameHeight", empty when untrimmed
};

class PackRun : public testing::Test {
  protected:
    void SetUp() override {
        // 20 x 16 with a 6 x 5 block at (3, 4) in transparent margins.
        Image hero = *Image::create(20, 16);
        for (int y = 4; y < 9; ++y) {
            for (int x = 3; x < 9; ++x) hero.setPixel(x, y, kBlock);
        }
        save("hero.png", hero);
        save("coin.png", filled(8, 8, {250, 220, 0, 255}));
        save("coin copy.png", filled(8, 8, {250, 220, 0, 255}));
        save("wide.png", filled(40, 6, {0, 90, 200, 255}));
        save("ghost.png", filled(10, 10, {9, 9, 9, 0}));
        save("big.png", filled(400, 400, {1, 2, 3, 255}));
        save("big2.png", filled(400, 400, {4, 5, 6, 255}));
    }

    void save(const std::string& name, const Image& image) {
        ASSERT_TRUE(writePngFile(image, tmp.file(name)));
    }
    std::string file(const std::string& name) const { return tmp.file(name); }

    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "pack");
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    std::vector<Frame> framesOf(const std::string& xml) {
        test::Xmllint lint;
        bool ok = false;
        std::vector<Frame> frames;
        const int count = std::stoi(lint.xpath(xml, "count(/TextureAtlas/SubTexture)", ok));
        EXPECT_TRUE(ok);
        for (int i = 1; i <= count; ++i) {
            const std::string at = "/TextureAtlas/SubTexture[" + std::to_string(i) + "]/@";
            Frame f;
            f.name = lint.xpath(xml, "string(" + at + "name)", ok);
            std::istringstream numbers(lint.xpath(
                xml, "concat(" + at + "x,' '," + at + "y,' '," + at + "width,' '," + at + "height)",
                ok));
            numbers >> f.x >> f.y >> f.width >> f.height;
            f.rotated = lint.xpath(xml, "string(" + at + "rotated)", ok) == "true";
            f.frame = lint.xpath(xml,
                                 "normalize-space(concat(" + at + "frameX,' '," + at +
                                     "frameY,' '," + at + "frameWidth,' '," + at + "frameHeight))",
                                 ok);
            frames.push_back(f);
        }
        return frames;
    }

    test::TempDir tmp;
    std::ostringstream out, err;
};

TEST_F(PackRun, TrimRotateAliasAndSpacingReadBackByAnXmlParser) {
    if (!test::Xmllint::available()) GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(run({"--algorithm",
                   "maxrects",
                   "--size",
                   "auto",
                   "--trim",
                   "--alias",
                   "--rotate",
                   "--padding",
                   "1",
                   "--border",
                   "1",
                   "--extrude",
                   "1",
                   "-o",
                   file("sheet"),
                   file("hero.png"),
                   file("coin.png"),
                   file("coin copy.png"),
                   file("wide.png"),
                   file("ghost.png")}),
              kExitSuccess)
        << err.str();
    const std::vector<Frame> frames = framesOf(file("sheet.xml"));
    ASSERT_EQ(frames.size(), 5u);
    const std::optional<Image> sheet = loadImageFile(file("sheet.png"));
    ASSERT_TRUE(sheet);

    const Frame& hero = frames[0];
    EXPECT_EQ(hero.name, "hero");
    EXPECT_EQ(hero.frame, "-3 -4 20 16");
    EXPECT_EQ(
        hero.rotated ? std::pair(hero.height, hero.width) : std::pair(hero.width, hero.height),
        std::pair(6, 5));
    for (int y = hero.y; y < hero.y + hero.height; ++y) {
        for (int x = hero.x; x < hero.x + hero.width; ++x) EXPECT_EQ(sheet->pixel(x, y), kBlock);
    }
    EXPECT_EQ(frames[1].frame, "") << "an opaque image is not trimmed";
    EXPECT_EQ(frames[2].name, "coin copy");
    EXPECT_EQ(std::tie(frames[2].x, frames[2].y), std::tie(frames[1].x, frames[1].y));
    EXPECT_EQ(frames[4].frame, "0 0 10 10") << "a transparent image keeps a 1 x 1 region";
    EXPECT_EQ(frames[4].width, 1);
    for (const Frame& f : frames) {
        // Inside the sheet minus border and extrusion.
        EXPECT_GE(f.x, 2) << f.name;
        EXPECT_GE(f.y, 2) << f.name;
        EXPECT_LE(f.x + f.width + 2, sheet->width) << f.name;
        EXPECT_LE(f.y + f.height + 2, sheet->height) << f.name;
    }
}

TEST_F(PackRun, AFolderStandsForItsImagesInNaturalOrder) {
    if (!test::Xmllint::available()) GTEST_SKIP() << "xmllint is not installed";
    fs::create_directories(tmp.path() / "art" / "ui");
    save("art/walk10.png", filled(4, 4, kBlock));
    save("art/walk2.png", filled(4, 4, kBlock));
    save("art/ui/ok.png", filled(6, 3, kBlock));
    test::writeFileText(tmp.path() / "art" / "notes.txt", "not an image");
    const auto names = [&](std::vector<std::string> options) {
        options.insert(options.end(), {"-o", file("sheet"), file("art"), file("coin.png")});
        EXPECT_EQ(run(options), kExitSuccess) << err.str();
        EXPECT_EQ(err.str().find("warning"), std::string::npos) << "the text file is no sprite";
        std::vector<std::string> shown;
        for (const Frame& f : framesOf(file("sheet.xml"))) shown.push_back(f.name);
        return shown;
    };
    EXPECT_EQ(names({}), (std::vector<std::string>{"ui/ok", "walk2", "walk10", "coin"}));
    EXPECT_EQ(names({"--names", "path", "--root", tmp.path().string()}),
              (std::vector<std::string>{"art/ui/ok", "art/walk2", "art/walk10", "coin"}));
}

TEST_F(PackRun, SetsThatDoNotFitWriteNothingAndSayWhatWouldHoldThem) {
    EXPECT_EQ(run({"--algorithm", "maxrects", "--canvas", "512", "-o", file("out"), file("big.png"),
                   file("big2.png")}),
              kExitFailure);
    EXPECT_NE(err.str().find("1 of 2 sprites do not fit on the 512x512 sheet: 'big2'; --size "
                             "auto --max-size 800 or --multipack would each hold them"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(run({"--size", "auto", "--max-size", "300", "-o", file("out"), file("big.png")}),
              kExitFailure);
    EXPECT_NE(err.str().find("1 of 1 sprites do not fit on a sheet of at most 300 pixels: "
                             "'big'; --max-size 400 or --scale 0.75 would each hold them"),
              std::string::npos)
        << err.str();
    // With multipack only the sprites too large for a sheet of their own count, aliases too.
    EXPECT_EQ(run({"--size", "auto", "--max-size", "300", "--multipack", "--alias", "-o",
                   file("out"), file("coin.png"), file("big.png"), file("hero.png"),
                   file("big2.png"), file("wide.png"), file("big.png")}),
              kExitFailure);
    EXPECT_NE(err.str().find("3 of 6 sprites do not fit on a sheet of at most 300 pixels: "
                             "'big', 'big2', 'big'; --max-size 400 or --scale 0.75 would each "
                             "hold them"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(fs::exists(file("out.png")));
    EXPECT_FALSE(fs::exists(file("out.xml")));
}

TEST_F(PackRun, ImagesNotHeldInMemoryAreDecodedAgainIntoTheSameSheets) {
    // With a budget of one byte no region is held: every image is decoded again for its sheet,
    // cut to the part of it the sheet shows.
    const std::vector<std::vector<std::string>> optionSets = {
        {"--canvas", "512"},  // big.png and big2.png cut off at the edge
        {"--trim", "--alias", "--size", "auto"},
        {"--algorithm", "maxrects", "--rotate", "--trim", "--extrude", "2", "--padding", "1",
         "--size", "auto"},
        {"--multipack", "--size", "auto", "--max-size", "400", "--format", "json-hash"},
        {"--scale", "0.5", "--trim", "--premultiply", "--canvas", "512"},
    };
    const std::vector<std::string> images = {
        file("hero.png"),  file("coin.png"), file("coin copy.png"), file("wide.png"),
        file("ghost.png"), file("big.png"),  file("big2.png"),      file("hero.png")};
    for (const std::vector<std::string>& options : optionSets) {
        std::map<std::string, std::vector<std::uint8_t>> written[2];
        for (int held = 0; held < 2; ++held) {
            const fs::path folder = tmp.path() / (held ? "held" : "again");
            fs::create_directory(folder);
            std::vector<std::string> args = options;
            if (!held) args.insert(args.end(), {"--memory", "1"});
            args.insert(args.end(), {"-o", (folder / "sheet").string()});
            args.insert(args.end(), images.begin(), images.end());
            ASSERT_EQ(run(args), kExitSuccess) << err.str();
            for (const auto& entry : fs::directory_iterator(folder)) {
                written[held][entry.path().filename().string()] = test::readFileBytes(entry.path());
            }
            fs::remove_all(folder);
        }
        EXPECT_GE(written[1].size(), 2u);
        EXPECT_EQ(written[0], written[1]) << options.front();
    }
}

TEST_F(PackRun, ScaleVariantsOfImagesNotHeldAreTheSameAsOfHeldOnes) {
    std::map<std::string, std::vector<std::uint8_t>> written[2];
    for (int held = 0; held < 2; ++held) {
        const fs::path folder = tmp.path() / (held ? "held" : "again");
        fs::create_directory(folder);
        AtlasRequest request;
        request.sprites = {{file("hero.png"), {}, SpriteSize{30, 24}},
                           {file("big.png"), "big", {}},
                           {file("hero.png"), "hero again", {}},
                           {file("coin.png"), {}, {}}};
        request.output = (folder / "ui").string();
        request.variants = {{"@2x", 1}, {"@1x", 0.5}};
        request.settings.trim = true;
        request.settings.alias = true;
        request.canvasSide = 512;
        if (!held) request.memoryBytes = 1;
        const AtlasOutcome outcome = packAtlas(request);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        for (const auto& entry : fs::directory_iterator(folder)) {
            written[held][entry.path().filename().string()] = test::readFileBytes(entry.path());
        }
    }
    EXPECT_EQ(written[1].size(), 4u);
    EXPECT_EQ(written[0], written[1]);
}

TEST_F(PackRun, RowsOnTheCanvasCutOffWithAWarning) {
    ASSERT_EQ(run({"--canvas", "512", "-o", file("out"), file("big.png"), file("big2.png")}),
              kExitSuccess);
    // The summary counts only what lies on the sheet.
    EXPECT_EQ(err.str(),
              "vorlim-pack: warning: 1 of 2 sprites do not fit on the 512x512 sheet and are cut "
              "off at its edge\n"
              "vorlim-pack: wrote '" +
                  file("out.png") + "': 512x512, 2 sprites, 78.1 % filled\n");
}

TEST_F(PackRun, MultipackNamesFurtherSheetsAfterTheFirst) {
    if (!test::Xmllint::available()) GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(run({"--size", "auto", "--max-size", "512", "--multipack", "-o", file("Level.PNG"),
                   file("big.png"), file("big2.png"), file("coin.png")}),
              kExitSuccess)
        << err.str();
    EXPECT_TRUE(fs::exists(file("Level.PNG")));
    EXPECT_TRUE(fs::exists(file("Level.xml")));
    EXPECT_TRUE(fs::exists(file("Level-1.PNG")));
    EXPECT_TRUE(fs::exists(file("Level-1.xml")));
    EXPECT_FALSE(fs::exists(file("Level-2.PNG")));
    test::Xmllint lint;
    bool ok = false;
    EXPECT_EQ(lint.xpath(file("Level-1.xml"), "string(/TextureAtlas/@imagePath)", ok),
              "Level-1.PNG");
    const std::size_t listed =
        framesOf(file("Level.xml")).size() + framesOf(file("Level-1.xml")).size();
    EXPECT_EQ(listed, 3u);
}

TEST_F(PackRun, EverySheetWrittenGetsOneSummaryLineUnlessQuiet) {
    ASSERT_EQ(run({"--size", "auto", "--max-size", "512", "--multipack", "-o", file("Level"),
                   file("big.png"), file("big2.png"), file("coin.png")}),
              kExitSuccess)
        << err.str();
    std::size_t lines = 0;
    for (const char c : err.str()) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2u) << err.str();
    EXPECT_NE(err.str().find("vorlim-pack: wrote '" + file("Level.png") + "': "), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("vorlim-pack: wrote '" + file("Level-1.png") + "': "),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(" % filled\n"), std::string::npos);
    ASSERT_EQ(run({"--quiet", "--size", "auto", "--max-size", "512", "--multipack", "-o",
                   file("Level"), file("big.png"), file("big2.png"), file("coin.png")}),
              kExitSuccess);
    EXPECT_EQ(err.str(), "");
}

TEST_F(PackRun, SameNamesInDifferentFoldersAreWarnedAbout) {
    fs::create_directory(file("other"));
    save("other/coin.png", filled(4, 4, {1, 1, 1, 255}));
    ASSERT_EQ(run({"--quiet", "-o", file("out"), file("coin.png"), file("other/coin.png"),
                   file("hero.png")}),
              kExitSuccess);
    EXPECT_EQ(err.str(),
              "vorlim-pack: warning: 2 sprites are named 'coin'; every reader of the atlas keeps "
              "only one of them\n");
}

TEST_F(PackRun, LayoutOfMaxRectsWithAliasesHoldsTheListedPlaces) {
    if (!test::Xmllint::available()) GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(run({"--algorithm", "maxrects", "--padding", "3", "--border", "2", "--alias",
                   "--layout", file("l.layout"), "-o", file("out"), file("coin.png"),
                   file("coin copy.png"), file("wide.png")}),
              kExitSuccess)
        << err.str();
    const std::vector<Frame> frames = framesOf(file("out.xml"));
    const ElementList layout = parseLayoutText(test::readFileText(file("l.layout")));
    ASSERT_EQ(layout.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(layout[i].x, static_cast<float>(frames[i].x));
        EXPECT_EQ(layout[i].y, static_cast<float>(frames[i].y));
        EXPECT_EQ(layout[i].width, static_cast<float>(frames[i].width));
        EXPECT_EQ(layout[i].name, frames[i].name);
    }
}

TEST_F(PackRun, ScaleResamplesAndPremultiplyMultipliesByAlpha) {
    save("glass.png", filled(5, 3, {200, 100, 51, 128}));
    ASSERT_EQ(run({"--scale", "2", "--premultiply", "-o", file("out"), file("glass.png")}),
              kExitSuccess)
        << err.str();
    const std::string xml = test::readFileText(file("out.xml"));
    EXPECT_NE(xml.find("name=\"glass\" x=\"0\" y=\"0\" width=\"10\" height=\"6\""),
              std::string::npos)
        << xml;
    const std::optional<Image> sheet = loadImageFile(file("out.png"));
    ASSERT_TRUE(sheet);
    // 200 * 128 / 255 = 100.4, 100 * 128 / 255 = 50.2, 51 * 128 / 255 = 25.6.
    EXPECT_EQ(sheet->pixel(4, 2), (Rgba8{100, 50, 26, 128}));
}

}  // namespace
}  // namespace vorlim::cli
