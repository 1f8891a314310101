// vorlim-pack's own output, trimmed, shared, turned and on several sheets, read by the engines'
// parsers under Node (tests/readers): every sprite must be found, and the sheet's pixels under
// its region, taken the way the reader draws them, must be the sprite's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::kReadersDir;
using test::patterned;
using test::shellQuoted;

struct EngineCase {
    const char* format;
    const char* reader;
};

void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.format << " read by " << c.reader;
}

class PackedForAnEngine : public testing::TestWithParam<EngineCase> {};

TEST_P(PackedForAnEngine, DrawsEverySpriteFromItsOwnPixels) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; the engine readers were not run";
    }
    test::TempDir dir;
    std::map<std::string, Image> sources;
    const std::array<std::array<int, 3>, 6> shapes{
        {{40, 12, 3}, {9, 31, 0}, {20, 20, 5}, {33, 7, 1}, {12, 40, 2}, {30, 25, 0}}};
    std::vector<std::string> args{
        "pack",        "--algorithm", "maxrects",        "--size",  "auto",
        "--max-size",  "48",          "--trim",          "--alias", "--rotate",
        "--multipack", "--format",    GetParam().format, "-o",      dir.file("sheet")};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::string name = "sprite" + std::to_string(i);
        sources[name] = patterned(shapes[i][0], shapes[i][1], shapes[i][2], static_cast<int>(i));
        ASSERT_TRUE(writePngFile(sources[name], dir.file(name + ".png")));
        args.push_back(dir.file(name + ".png"));
    }
    // The same picture again: listed under its own name, sharing the first one's region.
    sources["copy"] = sources["sprite2"];
    ASSERT_TRUE(writePngFile(sources["copy"], dir.file("copy.png")));
    args.push_back(dir.file("copy.png"));

    std::ostringstream out, err;
    ASSERT_EQ(runCli(args, out, err, false), kExitSuccess) << err.str();

    std::string command =
        "node " + shellQuoted((kReadersDir / "read-atlas.mjs").string()) + " " + GetParam().reader;
    for (const std::string name : {"sheet.json", "sheet-1.json", "sheet-2.json", "sheet.atlas",
                                   "sheet.plist", "sheet-1.plist", "sheet-2.plist"}) {
        if (fs::exists(dir.path() / name)) command += " " + shellQuoted(dir.file(name));
    }
    const std::string output = test::outputOf(command + " 2>&1");
    const json reading = json::parse(output, nullptr, false);
    ASSERT_FALSE(reading.is_discarded()) << output;
    ASSERT_GE(reading["sheets"].size(), 2u) << "the sprites should fill more than one sheet";

    std::map<std::string, int> found;
    int turned = 0;
    for (const json& frame : reading["frames"]) {
        const std::string name = frame["name"];
        ++found[name];
        ASSERT_TRUE(sources.count(name)) << name;
        const Image& source = sources[name];
        const std::string sheetFile = reading["sheets"][frame["sheet"].get<int>()]["image"];
        const std::optional<Image> sheet = loadImageFile(dir.file(sheetFile));
        ASSERT_TRUE(sheet) << sheetFile;

        // The sprite's x axis runs from its top-left to its top-right corner; its y axis is
        // that turned a quarter clockwise, as y runs down.
        const bool rotated = frame["rotated"];
        turned += rotated ? 1 : 0;
        const int width = rotated ? frame["h"].get<int>() : frame["w"].get<int>();
        const int height = rotated ? frame["w"].get<int>() : frame["h"].get<int>();
        const std::array<int, 2> topLeft = frame["corners"]["topLeft"];
        const std::array<int, 2> topRight = frame["corners"]["topRight"];
        const int ex = (topRight[0] - topLeft[0]) / width;
        const int ey = (topRight[1] - topLeft[1]) / width;
        const int offsetX = frame["offsetX"];
        const int offsetY = frame["offsetY"];
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The centre of pixel (x, y), stepped along both axes from the top-left corner.
                const double cx = topLeft[0] + (x + 0.5) * ex - (y + 0.5) * ey;
                const double cy = topLeft[1] + (x + 0.5) * ey + (y + 0.5) * ex;
                const Rgba8 drawn = sheet->pixel(static_cast<int>(std::floor(cx)),
                                                 static_cast<int>(std::floor(cy)));
                if (!(drawn == source.pixel(offsetX + x, offsetY + y))) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << name << (rotated ? " (turned)" : "") << " in " << sheetFile;
        EXPECT_EQ(frame["sourceW"], source.width) << name;
        EXPECT_EQ(frame["sourceH"], source.height) << name;
    }
    for (const auto& [name, image] : sources) EXPECT_EQ(found[name], 1) << name;
    EXPECT_GT(turned, 0) << "no sprite was turned: choose sizes that MaxRects turns";
}

INSTANTIATE_TEST_SUITE_P(Engines, PackedForAnEngine,
                         testing::Values(EngineCase{"json-hash", "pixi"},
                                         EngineCase{"libgdx", "spine"},
                                         EngineCase{"cocos2d", "cocos2d"}),
                         [](const testing::TestParamInfo<EngineCase>& param) {
                             return std::string(param.param.reader);
                         });

}  // namespace
}  // namespace vorlim::cli
