// 9-patch images and animations from sprite names, packed by vorlim-pack and read back, also by
// PixiJS and spine-core under Node (tests/readers).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/pack_atlas.h"
#include "cli/cli.h"
#include "export/atlas_format.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "support/engine_readers.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kReadersDir = VORLIM_READERS_DIR;

constexpr Rgba8 kBlack{0, 0, 0, 255};

// Every pixel different, inside a transparent margin of `margin` pixels on each side.
Image patterned(int width, int height, int margin, int seed) {
    Image image = *Image::create(width + 2 * margin, height + 2 * margin);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x + margin, y + margin,
                           Rgba8{static_cast<std::uint8_t>(x * 9 + seed),
                                 static_cast<std::uint8_t>(y * 7 + seed * 5),
                                 static_cast<std::uint8_t>(seed * 30 + x + y), 255});
        }
    }
    return image;
}

// A 10 x 8 picture with a transparent top row, which a trim would cut, inside the markers of
// borders 3, 2, 3, 3 (left, top, right, bottom) and padding 1 all round.
Image markedButton(const Image& picture) {
    Image marked = *Image::create(picture.width + 2, picture.height + 2);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) marked.setPixel(x + 1, y + 1, picture.pixel(x, y));
    }
    for (int x = 4; x < 8; ++x) marked.setPixel(x, 0, kBlack);
    for (int y = 3; y < 6; ++y) marked.setPixel(0, y, kBlack);
    for (int x = 2; x < 10; ++x) marked.setPixel(x, marked.height - 1, kBlack);
    for (int y = 2; y < 8; ++y) marked.setPixel(marked.width - 1, y, kBlack);
    return marked;
}

Image buttonPicture() {
    Image picture = patterned(10, 7, 0, 3);
    Image withTopRow = *Image::create(10, 8);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x) withTopRow.setPixel(x, y + 1, picture.pixel(x, y));
    }
    return withTopRow;
}

class CliPerSpriteTest : public testing::Test {
  protected:
    std::string file(const std::string& name) const { return tmp.file(name); }

    std::string png(const std::string& name, const Image& image) const {
        const fs::path path = tmp.path() / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(writePngFile(image, path.string()));
        return path.string();
    }

    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    json readJson(const std::string& name) const {
        return json::parse(test::readFileText(tmp.path() / name));
    }

    test::TempDir tmp;
    std::ostringstream out, err;
};

TEST_F(CliPerSpriteTest, NinePatchImagesArePackedUntrimmedWithoutTheirMarkers) {
    const Image picture = buttonPicture();
    const std::string button = png("ui/button.9.png", markedButton(picture));
    const std::string coin = png("ui/coin.png", patterned(4, 4, 2, 1));
    ASSERT_EQ(run({"pack", "--trim", "--format", "json-hash", "--format", "libgdx", "-o",
                   file("ui"), coin, button}),
              kExitSuccess)
        << err.str();
    const json hash = readJson("ui.json");
    ASSERT_TRUE(hash["frames"].contains("button")) << hash.dump(1);
    const json& frame = hash["frames"]["button"];
    EXPECT_EQ(frame["trimmed"], false);
    EXPECT_EQ(frame["sourceSize"], json::parse(R"({"w":10,"h":8})"));
    EXPECT_EQ(frame["borders"], json::parse(R"({"left":3,"top":2,"right":3,"bottom":3})"));
    EXPECT_EQ(frame["scale9Borders"], json::parse(R"({"x":3,"y":2,"w":4,"h":3})"));
    EXPECT_EQ(hash["frames"]["coin"]["trimmed"], true) << "the other sprites are still trimmed";
    const int x = frame["frame"]["x"];
    const int y = frame["frame"]["y"];
    EXPECT_NE(test::readFileText(tmp.path() / "ui.atlas")
                  .find("button\nbounds: " + std::to_string(x) + ", " + std::to_string(y) +
                        ", 10, 8\nsplit: 3, 3, 2, 3\npad: 1, 1, 1, 1\n"),
              std::string::npos);

    const std::optional<Image> sheet = loadImageFile(file("ui.png"));
    ASSERT_TRUE(sheet);
    int wrong = 0;
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            if (!(sheet->pixel(x + px, y + py) == picture.pixel(px, py))) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "the sheet holds the picture, not its markers";

    // Scaled, the borders still mean the same part of the picture.
    ASSERT_EQ(run({"pack", "--scale", "2", "--format", "json-hash", "-o", file("big"), button}),
              kExitSuccess)
        << err.str();
    const json big = readJson("big.json")["frames"]["button"];
    EXPECT_EQ(big["sourceSize"], json::parse(R"({"w":20,"h":16})"));
    EXPECT_EQ(big["borders"], json::parse(R"({"left":6,"top":4,"right":6,"bottom":6})"));
}

TEST_F(CliPerSpriteTest, NinePatchImagesWithBadMarkersAreSkippedWithTheReason) {
    Image red = markedButton(buttonPicture());
    red.setPixel(9, 0, {255, 0, 0, 255});
    const std::string bad = png("red.9.png", red);
    const std::string tiny = png("tiny.9.png", *Image::create(2, 2));
    const std::string good = png("good.png", patterned(4, 4, 0, 1));
    ASSERT_EQ(run({"pack", "-o", file("s"), bad, tiny, good}), kExitSuccess) << err.str();
    EXPECT_NE(err.str().find("warning: skipped '" + bad +
                             "': the pixel at (9, 0) on the 9-patch border is neither black nor "
                             "transparent"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("skipped '" + tiny + "': it is 2x2 pixels, too small for a 9-patch"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(run({"pack", "--strict", "-o", file("t"), bad, good}), kExitFailure);
    EXPECT_FALSE(fs::exists(tmp.path() / "t.png"));
    EXPECT_EQ(run({"pack", "-o", file("u"), bad}), kExitFailure);
    EXPECT_NE(err.str().find("none of the images could be read"), std::string::npos) << err.str();
}

TEST_F(CliPerSpriteTest, NinePatchImagesDecodedAgainForTheirSheetsGiveTheSameFiles) {
    // With a budget of one byte no region is held: every image is decoded again for its sheet,
    // where a 9-patch image must lose its markers too, and every variant keeps its own borders.
    const std::string button = png("button.9.png", markedButton(buttonPicture()));
    const std::string coin = png("coin.png", patterned(4, 4, 2, 1));
    std::map<std::string, std::vector<std::uint8_t>> written[2];
    for (int held = 0; held < 2; ++held) {
        const fs::path folder = tmp.path() / (held ? "held" : "again");
        fs::create_directory(folder);
        std::vector<std::string> args{
            "pack",      "--scale",  "0.5",    "--trim", "--format",
            "json-hash", "--format", "libgdx", "-o",     (folder / "cli").string(),
            coin,        button};
        if (!held) args.insert(args.begin() + 1, {"--memory", "1"});
        ASSERT_EQ(run(args), kExitSuccess) << err.str();

        AtlasRequest request;
        request.sprites = {{button, {}, {}},
                           {button, "wide", SpriteSize{20, 8}},
                           {coin, {}, {}, {}, AtlasInsets{2, 2, 2, 2}}};
        request.output = (folder / "ui").string();
        request.variants = {{"@2x", 1}, {"@1x", 0.5}};
        request.settings.trim = true;
        request.formats.formats = {findAtlasFormat("json-hash"), findAtlasFormat("libgdx")};
        if (!held) request.memoryBytes = 1;
        const AtlasOutcome outcome = packAtlas(request);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        for (const auto& entry : fs::directory_iterator(folder)) {
            written[held][entry.path().filename().string()] = test::readFileBytes(entry.path());
        }
    }
    EXPECT_EQ(written[1].size(), 9u);
    EXPECT_EQ(written[0], written[1]);

    const json half = readJson("held/ui@1x.json")["frames"];
    EXPECT_EQ(half["button"]["borders"], json::parse(R"({"left":2,"top":1,"right":2,"bottom":2})"));
    EXPECT_EQ(half["wide"]["borders"], json::parse(R"({"left":3,"top":1,"right":3,"bottom":2})"));
    EXPECT_EQ(half["coin"]["borders"], json::parse(R"({"left":1,"top":1,"right":1,"bottom":1})"));
    EXPECT_EQ(half["coin"]["trimmed"], false) << "a sprite with borders of its own is not trimmed";
    EXPECT_EQ(readJson("held/cli.json")["frames"]["button"]["sourceSize"],
              json::parse(R"({"w":5,"h":4})"));
}

TEST_F(CliPerSpriteTest, ALayoutCannotHoldANinePatch) {
    const std::string button = png("button.9.png", markedButton(buttonPicture()));
    EXPECT_EQ(run({"pack", "--layout", file("s.layout"), "-o", file("s"), button}), kExitUsage);
    EXPECT_NE(err.str().find("a layout cannot keep the markers of the 9-patch image '" + button +
                             "'; leave out --layout"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{"button.9.png"});
}

TEST_F(CliPerSpriteTest, NumberedNamesMakeAnimationsOnlyWhenAsked) {
    std::vector<std::string> images;
    for (const int n : {10, 2, 1, 3, 4, 5, 6, 7, 8, 9}) {
        images.push_back(png("walk_" + std::to_string(n) + ".png", patterned(4, 4, 0, n)));
    }
    images.push_back(png("idle.png", patterned(4, 4, 0, 20)));
    std::vector<std::string> args{"pack",   "--format", "json-hash",  "--format",
                                  "libgdx", "-o",       file("plain")};
    args.insert(args.end(), images.begin(), images.end());
    ASSERT_EQ(run(args), kExitSuccess) << err.str();
    EXPECT_FALSE(readJson("plain.json").contains("animations"));
    EXPECT_FALSE(readJson("plain.json")["meta"].contains("animations"));

    args[6] = file("anim");
    args.insert(args.begin() + 1, {"--animations", "auto"});
    ASSERT_EQ(run(args), kExitSuccess) << err.str();
    const json hash = readJson("anim.json");
    std::vector<std::string> walk;
    for (int n = 1; n <= 10; ++n) walk.push_back("walk_" + std::to_string(n));
    EXPECT_EQ(hash["animations"], json({{"walk", walk}}));
    EXPECT_EQ(hash["meta"]["animations"], json::parse(R"({"walk":{"frameRate":24,"repeat":-1}})"));
    const std::string atlas = test::readFileText(tmp.path() / "anim.atlas");
    EXPECT_NE(atlas.find("idle\nbounds: "), std::string::npos) << atlas;
    EXPECT_EQ(atlas.find("walk_"), std::string::npos) << "the frames are named after the animation";
    EXPECT_NE(atlas.find("\nindex: 9\n"), std::string::npos) << atlas;
}

TEST_F(CliPerSpriteTest, FilesInAFolderAreTheFramesOfItsAnimation) {
    const std::string second = png("art/hero/run/02.png", patterned(4, 4, 0, 2));
    const std::string first = png("art/hero/run/01.png", patterned(4, 4, 0, 1));
    ASSERT_EQ(run({"pack", "--names", "path", "--root", file("art"), "--animations", "auto",
                   "--format", "json-array", "-o", file("hero"), second, first}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(readJson("hero.json")["animations"],
              json::parse(R"({"hero/run":["hero/run/01","hero/run/02"]})"));
}

TEST_F(CliPerSpriteTest, AnAnimationAcrossSheetsIsNamedInAWarning) {
    std::vector<std::string> args{"pack",     "--size",      "auto",         "--max-size",
                                  "16",       "--multipack", "--animations", "auto",
                                  "--format", "json-hash",   "-o",           file("s")};
    for (int n = 1; n <= 3; ++n) {
        args.push_back(png("fly_" + std::to_string(n) + ".png", patterned(12, 12, 0, n)));
    }
    ASSERT_EQ(run(args), kExitSuccess) << err.str();
    EXPECT_NE(err.str().find("warning: the animation 'fly' has frames on several sheets; the JSON "
                             "file of each sheet lists only the animations all on it"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(readJson("s.json").contains("animations"));
}

TEST_F(CliPerSpriteTest, LibgdxRefusesAnAnimationNameItCannotHold) {
    const std::string a = png("x _1.png", patterned(4, 4, 0, 1));
    const std::string b = png("x _2.png", patterned(4, 4, 0, 2));
    EXPECT_EQ(run({"pack", "--animations", "auto", "--format", "libgdx", "-o", file("s"), a, b}),
              kExitUsage);
    EXPECT_NE(err.str().find("the libgdx format cannot hold the animation name 'x '"),
              std::string::npos)
        << err.str();
}

// A walk cycle of eight trimmed frames and a 9-slice button, packed tightly with turned sprites,
// as PixiJS and spine-core read them.
TEST_F(CliPerSpriteTest, AWalkCycleAndAButtonAsTheEnginesReadThem) {
    if (const std::string missing = test::engineReadersMissing(kReadersDir); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    std::vector<std::string> images{png("button.9.png", markedButton(buttonPicture()))};
    for (int n = 8; n >= 1; --n) {
        images.push_back(png("walk_0" + std::to_string(n) + ".png", patterned(6 + n, 12, 2, n)));
    }
    struct Case {
        std::string format, reader, file;
    };
    for (const Case& c :
         {Case{"json-hash", "pixi", "hero.json"}, Case{"libgdx", "spine", "hero.atlas"}}) {
        std::vector<std::string> args{"pack",   "--algorithm", "maxrects",     "--size", "auto",
                                      "--trim", "--rotate",    "--animations", "auto",   "--format",
                                      c.format, "-o",          file("hero")};
        args.insert(args.end(), images.begin(), images.end());
        ASSERT_EQ(run(args), kExitSuccess) << err.str();
        const std::string output = test::readAtlasWith(kReadersDir, c.reader, {file(c.file)});
        const json reading = json::parse(output, nullptr, false);
        ASSERT_FALSE(reading.is_discarded()) << output;

        std::vector<std::string> walk;
        for (int n = 1; n <= 8; ++n) walk.push_back("walk_0" + std::to_string(n));
        std::vector<json> walkIndices;
        json buttonBorders, buttonPadding;
        for (const json& frame : reading["frames"]) {
            if (frame["name"] == "button") {
                buttonBorders = frame["borders"];
                buttonPadding = frame["padding"];
                EXPECT_FALSE(frame["trimmed"]) << c.reader;
            }
            if (frame["name"] == "walk") walkIndices.push_back(frame["index"]);
        }
        EXPECT_EQ(buttonBorders, json::parse(R"({"left":3,"top":2,"right":3,"bottom":3})"))
            << c.reader;
        if (c.reader == "pixi") {
            EXPECT_EQ(reading["animations"], json({{"walk", walk}}));
        } else {
            EXPECT_EQ(buttonPadding, json::parse(R"({"left":1,"top":1,"right":1,"bottom":1})"));
            std::sort(walkIndices.begin(), walkIndices.end());
            EXPECT_EQ(walkIndices, (std::vector<json>{0, 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

}  // namespace
}  // namespace vorlim::cli
