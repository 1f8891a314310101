// vorlim-pack's atlases drawn by the engines themselves in a real browser (Chromium, headless;
// WebGL through SwiftShader where there is no GPU), run by tests/readers/draw-atlas.mjs: every
// frame at 1:1 with nearest filtering must show exactly its source image, trimmed sprites at
// their untrimmed place and turned ones upright; drawn larger and smaller with linear filtering,
// sprites packed touching take colour from their neighbours, and with padding and extrusion
// none does. 9-slice sprites stretched by the engines' own 9-slice objects must match the stretch
// computed from the source, and animations stepped frame by frame the source of each frame. The
// CSS preview page is rendered and each sprite's element compared the same way, at device scale
// factors 1 and 2 where image-set serves a sheet for each. Every form that the PNG writer's
// optimize option chooses is decoded by Chromium itself and read back exactly. The GPU pages
// that the data files name are drawn by the engines' own compressed texture loaders, each frame
// within its format's error bound.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/pack_atlas.h"
#include "cli/cli.h"
#include "image/image_ops.h"
#include "image/png/png_writer.h"
#include "support/engine_runs.h"
#include "support/png_forms.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::shellQuoted;

// Debian's Chromium, or what is missing to run it.
std::string chromiumPath(std::string& missing) {
    missing = test::enginesMissing();
    if (!missing.empty()) return {};
    if (!fs::is_directory(test::kReadersDir / "node_modules/playwright-core")) {
        missing = "playwright-core is not installed (npm ci in tests/readers)";
        return {};
    }
    std::string path = test::outputOf("command -v chromium 2>/dev/null");
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) missing = "Chromium is not installed (apt-get install chromium)";
    return path;
}

#define SKIP_WITHOUT_A_BROWSER(chromium)                                        \
    std::string missing;                                                        \
    const std::string chromium = chromiumPath(missing);                         \
    if (chromium.empty()) {                                                     \
        GTEST_SKIP() << missing << "; the engines were not drawn in a browser"; \
    }

struct Sprite {
    std::string name;
    Image image;
    std::array<int, 3> colour{};  // for the one-colour sprites of the bleeding runs
};

// Beside the format tests' sprites: two 9-slice sprites, and the frames of an animation, the
// last one the same picture as the second.
struct SliceSprite {
    const char* name;
    int width, height;
    AtlasInsets borders;
};
constexpr SliceSprite kSliceSprites[] = {{"panel", 12, 10, {3, 2, 4, 3}},
                                         {"bar", 9, 11, {2, 3, 2, 4}}};
constexpr int kSliceStretch = 3;  // the middle drawn this many times as large
const std::vector<std::string> kWalk = {"walk_01", "walk_02", "walk_03", "walk_04"};

class BrowserDrawing : public testing::Test {
  protected:
    // The trimmed, shared and turned sprites on several sheets of the reader tests.
    void makeFormatTestSprites() {
        addPatternedSprites(
            {{{40, 12, 3}, {9, 31, 0}, {20, 20, 5}, {33, 7, 1}, {12, 40, 2}, {30, 25, 0}}});
    }

    // The same kinds of sprite at even sizes, so that a half-size variant has whole ones: one
    // with an odd margin, whose trim at half size does not halve the full size's.
    void makeEvenSprites() {
        addPatternedSprites(
            {{{40, 12, 4}, {10, 30, 2}, {21, 21, 3}, {34, 8, 2}, {12, 40, 2}, {30, 24, 0}}});
    }

    // Sprites of {width, height, margin}, then the third one's picture again under its own name
    // ("copy"), which shares its region.
    void addPatternedSprites(const std::array<std::array<int, 3>, 6>& shapes) {
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            addSprite(
                "sprite" + std::to_string(i),
                test::patterned(shapes[i][0], shapes[i][1], shapes[i][2], static_cast<int>(i)));
        }
        addSprite("copy", sprites.at(2).image);
    }

    void makeSliceAndAnimationSprites() {
        makeFormatTestSprites();
        int seed = 7;
        for (const SliceSprite& slice : kSliceSprites) {
            addSprite(slice.name, test::patterned(slice.width, slice.height, 0, seed++));
        }
        for (int i = 0; i < 3; ++i) {
            addSprite("walk_0" + std::to_string(i + 1), test::patterned(6 + i, 8 - i, 1, 20 + i));
        }
        addSprite("walk_04", sprites.at(sprites.size() - 2).image);
    }

    // The sprites packed with trim, aliases and several sheets, as Phaser (the multi-atlas,
    // unturned) and PixiJS (a JSON hash per sheet, turned where that packs tighter) read them.
    void packSlicesAndAnimations() {
        for (const bool pixi : {false, true}) {
            AtlasRequest request;
            for (const Sprite& sprite : sprites) {
                AtlasSprite asked{dir.file(sprite.name + ".png"), {}, {}};
                for (const SliceSprite& slice : kSliceSprites) {
                    if (sprite.name == slice.name) asked.borders = slice.borders;
                }
                request.sprites.push_back(asked);
            }
            request.output = dir.file(pixi ? "pixi" : "phaser");
            request.settings.algorithm = PackAlgorithm::MaxRects;
            request.settings.autoSize = true;
            request.settings.maxSide = 48;
            request.settings.trim = true;
            request.settings.alias = true;
            request.settings.multipack = true;
            request.settings.rotate = pixi;
            request.formats.formats = {findAtlasFormat(pixi ? "json-hash" : "phaser3")};
            request.animations = {{"walk", kWalk, 12, false}};
            const AtlasOutcome outcome = packAtlas(request);
            ASSERT_FALSE(outcome.failure) << outcome.failure->message;
            EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings.front().text;
            const AtlasData& data = outcome.atlases.front().data;
            EXPECT_GE(data.sheets.size(), 2u);
            bool turned = false, trimmedFrame = false, sharedFrame = false;
            for (const AtlasFrame& frame : data.frames) {
                turned = turned || frame.rotated;
                const bool walking = frame.name.starts_with("walk_");
                trimmedFrame = trimmedFrame || (walking && frame.trimmed);
                sharedFrame = sharedFrame || (walking && frame.aliasOf);
            }
            EXPECT_EQ(turned, pixi) << "PixiJS should draw turned frames: choose other sizes";
            EXPECT_TRUE(trimmedFrame && sharedFrame) << "the animation should have trimmed and "
                                                        "shared frames";
        }
    }

    // The format tests' shapes, each a gentle gradient around a colour of its own, opaque inside
    // a transparent margin: a block encoder keeps it within a few levels, and a pixel that took
    // a neighbour's colour lies far outside that.
    void makeGradientSprites() {
        constexpr std::array<std::array<int, 6>, 6> shapes{{{40, 12, 3, 220, 40, 40},
                                                            {9, 31, 0, 40, 200, 60},
                                                            {20, 20, 5, 50, 60, 220},
                                                            {33, 7, 1, 230, 210, 40},
                                                            {12, 40, 2, 40, 200, 210},
                                                            {30, 25, 0, 200, 50, 200}}};
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const auto& [width, height, margin, r, g, b] = shapes[i];
            Image image = *Image::create(width + margin, height + margin);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    image.setPixel(x + margin, y + margin,
                                   Rgba8{static_cast<std::uint8_t>(r + x * kGradient / width),
                                         static_cast<std::uint8_t>(g + y * kGradient / height),
                                         static_cast<std::uint8_t>(b), 255});
                }
            }
            addSprite("gradient" + std::to_string(i), std::move(image), {r, g, b});
        }
    }
    static constexpr int kGradient = 24;

    // One colour each, of sizes that MaxRects packs touching.
    void makeOneColourSprites() {
        const std::array<std::array<int, 5>, 10> shapes{{{24, 16, 255, 0, 0},
                                                         {16, 24, 0, 255, 0},
                                                         {20, 20, 0, 0, 255},
                                                         {12, 30, 255, 255, 0},
                                                         {30, 10, 255, 0, 255},
                                                         {18, 14, 0, 255, 255},
                                                         {10, 10, 255, 128, 0},
                                                         {26, 22, 128, 0, 255},
                                                         {14, 26, 0, 128, 64},
                                                         {22, 12, 255, 255, 255}}};
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const auto& s = shapes[i];
            Image image = *Image::create(s[0], s[1]);
            const Rgba8 colour{static_cast<std::uint8_t>(s[2]), static_cast<std::uint8_t>(s[3]),
                               static_cast<std::uint8_t>(s[4]), 255};
            for (int y = 0; y < s[1]; ++y) {
                for (int x = 0; x < s[0]; ++x) image.setPixel(x, y, colour);
            }
            addSprite("solid" + std::to_string(i), std::move(image), {s[2], s[3], s[4]});
        }
    }

    void addSprite(const std::string& name, Image image, std::array<int, 3> colour = {}) {
        ASSERT_TRUE(writePngFile(image, dir.file(name + ".png")));
        sprites.push_back({name, std::move(image), colour});
    }

    void pack(std::vector<std::string> args) {
        args.insert(args.begin(), "pack");
        for (const Sprite& sprite : sprites) args.push_back(dir.file(sprite.name + ".png"));
        std::ostringstream out, err;
        ASSERT_EQ(runCli(args, out, err, false), kExitSuccess) << err.str();
    }

    json framesJson() const {
        json frames = json::array();
        for (const Sprite& sprite : sprites) {
            frames.push_back({{"name", sprite.name},
                              {"source", sprite.name + ".png"},
                              {"colour", sprite.colour}});
        }
        return frames;
    }

    // Says what one run drew, under `title`, and checks that it drew `drawn` and that none of
    // them differed from its source.
    static void expectDrawn(const json& result, const std::string& title, const char* shown,
                            std::size_t drawn) {
        std::cout << title << ": " << result["drawn"] << " of " << result["frames"] << " " << shown
                  << ", " << result["compared"] << " compared, " << result["differed"].size()
                  << " differed\n";
        EXPECT_EQ(result["drawn"], drawn) << title;
        EXPECT_EQ(result["differed"], json::array()) << title;
    }

    // Runs the job's runs in one browser; their results, in order.
    json draw(const std::string& chromium, const json& runs) {
        const std::string jobFile = dir.file("job.json");
        std::ofstream(jobFile) << json{{"folder", dir.path().string()}, {"runs", runs}}.dump();
        const std::string errors = dir.file("stderr.txt");
        const std::string output = test::outputOf(
            "node " + shellQuoted((test::kReadersDir / "draw-atlas.mjs").string()) + " " +
            shellQuoted(chromium) + " " + shellQuoted(jobFile) + " 2>" + shellQuoted(errors));
        json results = json::parse(output, nullptr, false);
        if (results.is_discarded() || results.size() != runs.size()) {
            ADD_FAILURE() << "the browser gave no result:\n" << test::readFileText(errors);
            return json::array();
        }
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (runs[i].value("undrawable", false)) continue;
            EXPECT_FALSE(results[i].contains("error")) << results[i].dump();
        }
        return results;
    }

    // The format tests' sprites packed with `extra` options for Phaser (the multi-atlas,
    // unturned) and for PixiJS (a JSON hash per sheet, turned where that packs tighter), drawn
    // at 1:1 by every engine and renderer: every frame exactly as its source.
    void checkExactly(const std::string& chromium, const std::vector<std::string>& extra,
                      const json& pivot);

    test::TempDir dir;
    std::vector<Sprite> sprites;
};

// Every engine and each of its renderers.
struct EngineRenderer {
    const char* engine;
    const char* renderer;
};
constexpr EngineRenderer kEngineRenderers[] = {
    {"phaser3", "webgl"},  {"phaser3", "canvas"}, {"phaser4", "webgl"},
    {"phaser4", "canvas"}, {"pixi", "webgl"},     {"pixi", "canvas"},
};

// Phaser reads the multi-atlas and does not draw turned frames; PixiJS reads a JSON hash per
// sheet and draws them upright.
json atlasOf(const std::string& engine, const std::string& stem, int sheets) {
    json files = json::array();
    for (int i = 0; i < sheets; ++i) {
        files.push_back(stem + (i == 0 ? "" : "-" + std::to_string(i)) + ".json");
    }
    if (engine != "pixi") files = json::array({stem + ".json"});
    return {{"atlas", files}};
}

// One engine and renderer drawing the atlas of `pixiSheets` PixiJS sheets (one Phaser file) for
// `check`, with its own settings beside.
json engineRun(const EngineRenderer& e, int pixiSheets, const char* check, const json& settings) {
    json run = atlasOf(e.engine, e.engine == std::string("pixi") ? "pixi" : "phaser", pixiSheets);
    run.update({{"label", std::string(e.engine) + " " + e.renderer},
                {"engine", e.engine},
                {"renderer", e.renderer},
                {"check", check}});
    run.update(settings);
    return run;
}

int sheetCount(const fs::path& folder, const std::string& stem) {
    int count = 0;
    while (fs::exists(folder / (stem + (count == 0 ? "" : "-" + std::to_string(count)) + ".png")))
        ++count;
    return count;
}

TEST_F(BrowserDrawing, EveryEngineDrawsEveryFrameExactlyAtOneToOne) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeFormatTestSprites();
    checkExactly(chromium, {}, nullptr);
}

// The pivot of the data file, bottom-right here so that every corner falls on a whole pixel:
// each engine places the frame by it.
TEST_F(BrowserDrawing, EveryEngineDrawsEveryFrameAroundItsPivot) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeFormatTestSprites();
    checkExactly(chromium, {"--pivot", "1,1"}, json::array({1, 1}));
}

void BrowserDrawing::checkExactly(const std::string& chromium,
                                  const std::vector<std::string>& extra, const json& pivot) {
    std::vector<std::string> common{"--algorithm", "maxrects",   "--size",
                                    "auto",        "--max-size", "48",
                                    "--trim",      "--alias",    "--multipack"};
    common.insert(common.end(), extra.begin(), extra.end());
    std::vector<std::string> phaser = common;
    phaser.insert(phaser.end(), {"--format", "phaser3", "-o", dir.file("phaser")});
    pack(phaser);
    std::vector<std::string> pixi = common;
    pixi.insert(pixi.end(), {"--format", "json-hash", "--rotate", "-o", dir.file("pixi")});
    pack(pixi);
    const int pixiSheets = sheetCount(dir.path(), "pixi");
    ASSERT_GE(pixiSheets, 2) << "the sprites should fill more than one sheet";
    ASSERT_GE(sheetCount(dir.path(), "phaser"), 2);
    bool turned = false;
    for (int i = 0; i < pixiSheets; ++i) {
        const std::string name = "pixi" + (i == 0 ? "" : "-" + std::to_string(i)) + ".json";
        turned = turned || test::readFileText(dir.path() / name).find("\"rotated\": true") !=
                               std::string::npos;
    }
    EXPECT_TRUE(turned) << "no sprite was turned: choose sizes that MaxRects turns";

    json runs = json::array();
    for (const EngineRenderer& e : kEngineRenderers) {
        runs.push_back(engineRun(e, pixiSheets, "exact",
                                 {{"scales", {1}},
                                  {"filter", "nearest"},
                                  {"mipmaps", false},
                                  {"pivot", pivot},
                                  {"frames", framesJson()}}));
    }
    for (const json& result : draw(chromium, runs)) {
        if (result.contains("error")) continue;
        const std::string label = result["label"];
        expectDrawn(result, label + (pivot.is_null() ? "" : " (pivot " + pivot.dump() + ")"),
                    "frames drawn", sprites.size());
        EXPECT_EQ(result["renderer"], label.substr(label.find(' ') + 1)) << label;
        EXPECT_EQ(result["compared"], sprites.size()) << label;
    }
}

// The bleeding table: runs of every engine and renderer at 1.5x and 0.5x with linear
// filtering, and in WebGL at 0.5x with mipmaps too.
json bleedingRuns(const json& frames, const std::string& stem) {
    json runs = json::array();
    for (const EngineRenderer& e : kEngineRenderers) {
        for (const bool mipmaps : {false, true}) {
            if (mipmaps && std::string(e.renderer) != "webgl") continue;
            json run = atlasOf(
                e.engine, stem + "-" + (e.engine == std::string("pixi") ? "pixi" : "phaser"), 1);
            run.update(
                {{"label", std::string(e.engine) + " " + e.renderer + (mipmaps ? " mipmaps" : "")},
                 {"engine", e.engine},
                 {"renderer", e.renderer},
                 {"check", "bleed"},
                 {"scales", mipmaps ? json{0.5} : json{1.5, 0.5}},
                 {"filter", "linear"},
                 {"mipmaps", mipmaps},
                 {"frames", frames}});
            runs.push_back(run);
        }
    }
    return runs;
}

TEST_F(BrowserDrawing, PaddingAndExtrusionKeepNeighboursOutUnderLinearFiltering) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeOneColourSprites();
    // Power-of-two sheets, which WebGL 1 needs for mipmaps.
    const std::vector<std::string> sheet{"--algorithm", "maxrects", "--size", "auto", "--pot"};
    const std::vector<std::string> separated{"--padding", "2", "--extrude", "1"};
    for (const std::string stem : {"touching", "apart"}) {
        for (const auto& [format, engine] :
             {std::pair{"phaser3", "phaser"}, {"json-hash", "pixi"}}) {
            std::vector<std::string> args = sheet;
            if (stem == "apart") args.insert(args.end(), separated.begin(), separated.end());
            args.insert(args.end(), {"--format", format, "-o", dir.file(stem + "-" + engine)});
            pack(args);
        }
    }
    json runs = bleedingRuns(framesJson(), "touching");
    const std::size_t touchingRuns = runs.size();
    for (json& run : bleedingRuns(framesJson(), "apart")) runs.push_back(run);
    const json results = draw(chromium, runs);

    std::cout << "bleeding: engine renderer, scale: frames with a neighbour's colour / drawn, "
                 "pixels\n";
    long long touchingAtLarger = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const json& result = results[i];
        if (result.contains("error")) continue;
        const bool apart = i >= touchingRuns;
        EXPECT_EQ(result["mipmapped"], runs[i]["mipmaps"]) << result["label"];
        for (const json& row : result["bleeding"]) {
            std::cout << (apart ? "--padding 2 --extrude 1 | " : "touching | ")
                      << result["label"].get<std::string>() << ", " << row["scale"]
                      << "x: " << row["framesBleeding"] << " / " << row["frames"] << ", "
                      << row["pixels"] << " pixels\n";
            EXPECT_EQ(row["frames"], sprites.size()) << result["label"];
            if (apart) {
                EXPECT_EQ(row["pixels"], 0) << result["label"] << " at " << row["scale"];
            } else if (row["scale"] == 1.5) {
                touchingAtLarger += row["pixels"].get<long long>();
            }
        }
    }
    EXPECT_GT(touchingAtLarger, 0) << "sprites packed touching should show their neighbours' "
                                      "colours when drawn larger: the check sees nothing";
}

TEST_F(BrowserDrawing, CssPreviewShowsEverySpriteFromItsOwnPixels) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeFormatTestSprites();
    pack({"--algorithm", "maxrects", "--size", "auto", "--max-size", "48", "--trim", "--alias",
          "--multipack", "--format", "css", "-o", dir.file("css")});
    ASSERT_GE(sheetCount(dir.path(), "css"), 2);
    const json results = draw(chromium, json::array({{{"label", "css"},
                                                      {"engine", "css"},
                                                      {"page", "css.html"},
                                                      {"frames", framesJson()}}}));
    for (const json& result : results) {
        if (result.contains("error")) continue;
        expectDrawn(result, "css page", "sprites shown", sprites.size());
    }
}

// A full-size sheet and a half-size one through image-set: on a screen of device scale factor 2
// every element shows its sprite from the full-size sheet pixel for pixel, and at 1 from the
// half-size sheet, as the half-size images are made from the files.
TEST_F(BrowserDrawing, CssImageSetShowsTheSheetOfTheScreensResolution) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeEvenSprites();
    AtlasRequest request;
    for (const Sprite& sprite : sprites) {
        request.sprites.push_back({dir.file(sprite.name + ".png"), {}, {}});
    }
    request.output = dir.file("icons");
    request.variants = {{"@2x", 1}, {"", 0.5}};
    request.settings.algorithm = PackAlgorithm::MaxRects;
    request.settings.autoSize = true;
    request.settings.maxSide = 48;
    request.settings.trim = true;
    request.settings.alias = true;
    request.settings.multipack = true;
    request.formats.formats = {findAtlasFormat("css")};
    const AtlasOutcome outcome = packAtlas(request);
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    ASSERT_GE(sheetCount(dir.path(), "icons"), 2);
    ASSERT_NE(test::readFileText(dir.path() / "icons.css").find("image-set("), std::string::npos);

    json halfSize = framesJson();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Image& image = sprites[i].image;
        const std::string name = sprites[i].name + "-half.png";
        ASSERT_TRUE(writePngFile(*resampleMitchell(image, image.width / 2, image.height / 2),
                                 dir.file(name)));
        halfSize[i]["source"] = name;
    }
    json runs = json::array();
    for (const auto& [scale, frames] : {std::pair{1, halfSize}, std::pair{2, framesJson()}}) {
        runs.push_back({{"label", "css image-set at " + std::to_string(scale) + "x"},
                        {"engine", "css"},
                        {"page", "icons.html"},
                        {"deviceScaleFactor", scale},
                        {"frames", frames}});
    }
    for (const json& result : draw(chromium, runs)) {
        if (result.contains("error")) continue;
        expectDrawn(result, result["label"], "sprites shown", sprites.size());
    }
}

TEST_F(BrowserDrawing, NineSliceSpritesStretchAsTheirBordersSay) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeSliceAndAnimationSprites();
    packSlicesAndAnimations();
    json slices = json::array();
    for (const SliceSprite& s : kSliceSprites) {
        const AtlasInsets& b = s.borders;
        slices.push_back(
            {{"name", s.name},
             {"source", std::string(s.name) + ".png"},
             {"borders",
              {{"left", b.left}, {"top", b.top}, {"right", b.right}, {"bottom", b.bottom}}},
             {"width", b.left + b.right + (s.width - b.left - b.right) * kSliceStretch},
             {"height", b.top + b.bottom + (s.height - b.top - b.bottom) * kSliceStretch}});
    }
    json runs = json::array();
    for (const EngineRenderer& e : kEngineRenderers) {
        // Phaser's NineSlice is drawn by WebGL alone.
        if (e.engine != std::string("pixi") && e.renderer == std::string("canvas")) continue;
        runs.push_back(engineRun(e, sheetCount(dir.path(), "pixi"), "slices",
                                 {{"filter", "nearest"}, {"slices", slices}}));
    }
    for (const json& result : draw(chromium, runs)) {
        if (result.contains("error")) continue;
        const std::string label = result["label"];
        expectDrawn(result, "9-slice " + label, "stretched", std::size(kSliceSprites));
        EXPECT_EQ(result["renderer"], label.substr(label.find(' ') + 1)) << label;
        for (const json& read : result["bordersRead"]) {
            EXPECT_FALSE(read["borders"].is_null()) << label << ": no borders for " << read["name"];
        }
    }
}

TEST_F(BrowserDrawing, AnimationsShowTheirFramesInOrder) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeSliceAndAnimationSprites();
    packSlicesAndAnimations();
    json frames = json::array();
    for (const std::string& name : kWalk)
        frames.push_back({{"name", name}, {"source", name + ".png"}});
    const json animations = json::array({{{"name", "walk"}, {"frames", frames}}});
    json runs = json::array();
    for (const EngineRenderer& e : kEngineRenderers) {
        runs.push_back(engineRun(e, sheetCount(dir.path(), "pixi"), "animations",
                                 {{"filter", "nearest"}, {"animations", animations}}));
    }
    for (const json& result : draw(chromium, runs)) {
        if (result.contains("error")) continue;
        const std::string label = result["label"];
        expectDrawn(result, "animation " + label, "steps drawn", kWalk.size());
        EXPECT_EQ(result["renderer"], label.substr(label.find(' ') + 1)) << label;
        ASSERT_EQ(result["found"].size(), 1u) << label;
        const json& found = result["found"][0];
        EXPECT_EQ(found["frames"], kWalk.size()) << label;
        if (!found.contains("frameRate")) continue;  // PixiJS keeps no frame rate
        EXPECT_EQ(found["frameRate"], 12) << label;
        EXPECT_EQ(found["repeat"], 0) << label;
    }
}

// Chromium's own PNG decoder on each form the optimizing writer chooses: every byte of every
// pixel as written, the colour of transparent pixels too.
TEST_F(BrowserDrawing, ChromiumDecodesEveryOptimizedFormToTheSamePixels) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    json files = json::array();
    for (const test::FormCase& form : test::kForms) {
        const Image image = form.make();
        const std::string png = form.name + ".png";
        ASSERT_TRUE(
            writePngFile(image, dir.file(png), {.filter = PngFilter::Smallest, .optimize = true}));
        EXPECT_EQ(test::readFileBytes(dir.path() / png).at(25),
                  static_cast<std::uint8_t>(form.colourType))
            << form.name;
        const std::string rgba = form.name + ".rgba";
        std::ofstream(dir.file(rgba), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.pixels.data()),
                   static_cast<std::streamsize>(image.pixels.size()));
        files.push_back(
            {{"png", png}, {"rgba", rgba}, {"width", image.width}, {"height", image.height}});
    }
    const json runs = json::array({{{"label", "png decoding"},
                                    {"engine", "chromium"},
                                    {"check", "decode"},
                                    {"files", files}}});
    for (const json& result : draw(chromium, runs)) {
        if (result.contains("error")) continue;
        std::cout << "Chromium decoding the optimized forms: " << result["compared"] << " of "
                  << result["frames"] << " compared, " << result["differed"].size()
                  << " differed\n";
        EXPECT_EQ(result["compared"], std::size(test::kForms));
        EXPECT_EQ(result["differed"], json::array());
    }
}

// Each format's pages as the engines take them: PixiJS 8 (KTX and DDS through its loaders, the
// page in place of the sheet's image) and Phaser 3 (KTX, one compressed texture entry per
// sheet); `bound` is the largest difference in any channel that the format's blocks leave on
// these sprites, and `upload` the GL internal format the engine must upload the page as.
// What the engines cannot draw is below.
struct CompressedCase {
    const char* format;
    bool pixi, dds;
    int bound;
    unsigned upload;
};
constexpr CompressedCase kCompressedCases[] = {
    {"astc-4x4", true, false, 6, 0x93B0},  {"astc-6x6", false, false, 12, 0x93B4},
    {"astc-8x8", true, false, 14, 0x93B7}, {"bc1", true, true, 8, 0x83F1},
    {"bc3", true, true, 10, 0x83F3},       {"bc7", true, true, 8, 0x8E8C},
    {"etc2", true, false, 16, 0x9278},
};

TEST_F(BrowserDrawing, EveryEngineDrawsTheCompressedPagesWithinTheFormatsBound) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeGradientSprites();
    // The bounds must keep every sprite's colours apart from every other's.
    for (const CompressedCase& c : kCompressedCases) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                int apart = 0;
                for (int k = 0; k < 3; ++k) {
                    apart = std::max(
                        apart, std::abs(sprites[i].colour[k] - sprites[j].colour[k]) - kGradient);
                }
                ASSERT_GT(apart, 2 * c.bound) << c.format << ": " << i << " and " << j;
            }
        }
    }
    const std::vector<std::string> common{"--algorithm", "maxrects", "--trim",
                                          "--multipack", "--format", "json-hash"};
    json runs = json::array();
    const auto addRun = [&](const CompressedCase& c, const std::string& engine,
                            const std::string& container) {
        const bool pixi = engine == "pixi";
        const std::string stem =
            std::string(pixi ? "pixi-" : "phaser-") + c.format + "-" + container;
        if (!fs::exists(dir.path() / (stem + ".json"))) {
            std::vector<std::string> args = common;
            args.insert(args.end(), {"--texture", c.format, "--texture-container", container, "-o",
                                     dir.file(stem)});
            args.insert(args.end(), {"--size", "auto", "--max-size", "48"});
            if (pixi) args.push_back("--rotate");
            pack(args);
        }
        json files = json::array();
        for (int i = 0; i < sheetCount(dir.path(), stem); ++i) {
            files.push_back(stem + (i == 0 ? "" : "-" + std::to_string(i)) + ".json");
        }
        runs.push_back({{"label", engine + " " + c.format + " " + container},
                        {"engine", engine},
                        {"renderer", "webgl"},
                        {"check", "compressed"},
                        {"page", c.format},
                        {"bound", c.bound},
                        {"upload", c.upload},
                        {"atlas", files},
                        {"scales", {1}},
                        {"filter", "nearest"},
                        {"frames", framesJson()}});
    };
    for (const CompressedCase& c : kCompressedCases) {
        if (c.pixi) addRun(c, "pixi", "ktx");
        addRun(c, "phaser3", "ktx");
        if (c.dds) addRun(c, "pixi", "dds");
    }
    bool turned = false;
    for (const json& run : runs) {
        EXPECT_GE(run["atlas"].size(), 2u) << run["label"]
                                           << ": the sprites should fill more "
                                              "than one sheet";
        for (const json& file : run["atlas"]) {
            turned = turned || test::readFileText(dir.path() / file.get<std::string>())
                                       .find("\"rotated\": true") != std::string::npos;
        }
    }
    EXPECT_TRUE(turned) << "no sprite was turned: choose sizes that MaxRects turns";

    const json results = draw(chromium, runs);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const json& result = results[i];
        if (result.contains("error")) continue;
        const std::string label = result["label"];
        expectDrawn(result, label, "frames drawn", sprites.size());
        std::cout << "  worst difference " << result["worst"] << " (bound " << runs[i]["bound"]
                  << ")\n";
        EXPECT_EQ(result["uploads"], json::array({runs[i]["upload"]})) << label;
    }
}

// The pages the engines cannot draw, each for the reason docs/formats.md gives, so that the
// page says no more than is so: PixiJS's KTX2 loader maps a page's VkFormat through a table of
// uncompressed formats only; its KTX loader sizes ASTC 6x6 levels at 0.445 bytes a pixel, not
// 16/36; Phaser 4 samples every texture as if uploaded upside down, which WebGL does not do to
// compressed ones, so its frames show other rows of the page. `says` is the loader's error, or
// empty where the engine draws without one.
TEST_F(BrowserDrawing, TheEnginesLimitsOnCompressedPagesAreTheDocumentedOnes) {
    SKIP_WITHOUT_A_BROWSER(chromium);
    makeGradientSprites();
    const struct {
        const char* engine;
        const char* format;
        const char* container;
        const char* says;
    } cases[] = {
        {"pixi", "bc7", "ktx2", "Unsupported VkFormat"},
        {"pixi", "astc-8x8", "ktx2", "Unsupported VkFormat"},
        {"pixi", "astc-6x6", "ktx", "Invalid typed array length"},
        {"phaser4", "bc7", "ktx", ""},
        {"phaser4", "etc2", "ktx", ""},
    };
    json runs = json::array();
    for (const auto& c : cases) {
        const std::string stem = std::string(c.engine) + "-" + c.format + "-" + c.container;
        pack({"--algorithm", "maxrects", "--size", "auto", "--max-size", "48", "--trim",
              "--multipack", "--format", "json-hash", "--texture", c.format, "--texture-container",
              c.container, "-o", dir.file(stem)});
        json files = json::array();
        for (int i = 0; i < sheetCount(dir.path(), stem); ++i) {
            files.push_back(stem + (i == 0 ? "" : "-" + std::to_string(i)) + ".json");
        }
        runs.push_back({{"label", stem},
                        {"engine", c.engine},
                        {"renderer", "webgl"},
                        {"check", "compressed"},
                        {"page", c.format},
                        {"bound", 16},
                        {"undrawable", true},
                        {"atlas", files},
                        {"scales", {1}},
                        {"filter", "nearest"},
                        {"frames", framesJson()}});
    }
    const json results = draw(chromium, runs);
    for (std::size_t i = 0; i < results.size(); ++i) {
        const json& result = results[i];
        const std::string said = result.value("error", "");
        // The loader's own error is the last one the page passes on.
        const std::size_t last = said.rfind("Error: ");
        std::cout << result["label"].get<std::string>() << ": "
                  << (last == std::string::npos
                          ? std::to_string(result["differed"].size()) + " frames from other pixels"
                          : said.substr(last, said.find('\n', last) - last))
                  << "\n";
        if (*cases[i].says != '\0') {
            EXPECT_NE(said.find(cases[i].says), std::string::npos) << result.dump();
            continue;
        }
        ASSERT_TRUE(said.empty()) << said;
        EXPECT_EQ(result["drawn"], sprites.size()) << result["label"];
        EXPECT_FALSE(result["differed"].empty())
            << result["label"]
            << " draws the page right: docs/formats.md and the table above "
               "should say so";
    }
}

}  // namespace
}  // namespace vorlim::cli
