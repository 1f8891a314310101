#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/build_project.h"
#include "cli/cli.h"
#include "document/layout_text.h"
#include "image/png/png_writer.h"
#include "project/project_file.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

Image block(int width, int height, Rgba8 colour, int margin = 0) {
    Image image = *Image::create(width, height);
    for (int y = margin; y < height - margin; ++y) {
        for (int x = margin; x < width - margin; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

// Every file below `folder`, by its path below it, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> filesBelow(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).generic_string()] =
                test::readFileBytes(entry.path());
        }
    }
    return files;
}

class ProjectBuild : public testing::Test {
  public:
    void SetUp() override {
        for (const char* folder : {"art", "packed", "exported"}) {
            fs::create_directories(tmp.path() / folder);
        }
        save("hero.png", block(20, 16, {200, 40, 10, 255}, 3));
        save("coin.png", block(8, 8, {250, 220, 0, 255}));
        save("coin2.png", block(8, 8, {250, 220, 0, 255}));
        save("wide.png", block(40, 6, {0, 90, 200, 255}));
        save("tall.png", block(12, 30, {20, 160, 60, 255}, 2));
        save("big.png", block(30, 30, {90, 0, 90, 255}));
    }

    void save(const std::string& name, const Image& image) {
        ASSERT_TRUE(writePngFile(image, (tmp.path() / "art" / name).string()));
        sizes[name] = {image.width, image.height};
    }

    std::vector<std::string> names() const {
        return {"hero", "coin", "coin2", "wide", "tall", "big"};
    }

    // A project beside "art" with every sprite at its natural size, in the order of names().
    void writeProject(const std::string& atlas, const std::string& file = "p.vorlim") {
        std::string sprites;
        for (const std::string& name : names()) {
            const auto [width, height] = sizes.at(name + ".png");
            if (!sprites.empty()) sprites += ",";
            sprites += R"({"path": "art/)" + name + R"(.png", "name": ")" + name +
                       R"(", "width": )" + std::to_string(width) + R"(, "height": )" +
                       std::to_string(height) + "}";
        }
        test::writeFileText(
            tmp.path() / file,
            R"({"version": 1, "canvas": {"width": 512, "height": 512}, "sprites": [)" + sprites +
                R"(], "atlas": {"output": "out/level1")" + (atlas.empty() ? "" : ", " + atlas) +
                "}}");
    }

    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return cli::runCli(args, out, err, false);
    }

    int build(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"build", (tmp.path() / "p.vorlim").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    int pack(std::vector<std::string> options, const std::string& output) {
        std::vector<std::string> args{"pack", "-o", output};
        if (std::find(options.begin(), options.end(), "--size") == options.end()) {
            args.insert(args.end(), {"--canvas", "512"});
        }
        args.insert(args.end(), options.begin(), options.end());
        for (const std::string& name : names()) {
            args.push_back((tmp.path() / "art" / (name + ".png")).string());
        }
        return run(args);
    }

    // Without the build's record, which `pack` does not write.
    std::map<std::string, std::vector<std::uint8_t>> outputs(const fs::path& folder) const {
        auto files = filesBelow(folder);
        std::erase_if(files, [](const auto& f) { return f.first.ends_with(".vorlim-build"); });
        return files;
    }

    test::TempDir tmp;
    std::map<std::string, std::pair<int, int>> sizes;
    std::ostringstream out, err;
};

struct SameAsPack {
    const char* label;
    std::string atlas;                 // the project's settings
    std::vector<std::string> options;  // the same for `pack`
};

class BuildLikePack : public ProjectBuild, public testing::WithParamInterface<SameAsPack> {};

TEST_P(BuildLikePack, WritesTheSameBytes) {
    writeProject(GetParam().atlas);
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    const auto built = outputs(tmp.path() / "out");
    ASSERT_FALSE(built.empty());
    if (GetParam().atlas.find("multipack") != std::string::npos) {
        EXPECT_TRUE(built.contains("level1-1.png")) << "the case needs a second sheet";
    }
    EXPECT_TRUE(fs::exists(tmp.path() / "out/level1.vorlim-build"));

    ASSERT_EQ(pack(GetParam().options, (tmp.path() / "packed/level1").string()), cli::kExitSuccess)
        << err.str();
    EXPECT_EQ(built, outputs(tmp.path() / "packed"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildLikePack,
    testing::Values(
        SameAsPack{"Rows", R"("algorithm": "rows")", {}},
        SameAsPack{"MaxRectsWithPaddingAndBorder",
                   R"("algorithm": "maxrects", "padding": 2, "border": 3)",
                   {"--algorithm", "maxrects", "--padding", "2", "--border", "3"}},
        SameAsPack{
            "TrimRotateAliasAndSeveralSheets",
            R"("algorithm": "maxrects", "trim": true, "rotate": true, "alias": true,
                      "size": "auto", "max-size": 40, "multipack": true,
                      "format": ["json-hash", "starling"])",
            {"--algorithm", "maxrects", "--trim", "--rotate", "--alias", "--size", "auto",
             "--max-size", "40", "--multipack", "--format", "json-hash", "--format", "starling"}},
        SameAsPack{"PngOptionsAndPremultiplied",
                   R"("algorithm": "rows", "png-level": 1, "png-filter": "adaptive",
                      "premultiply": true, "format": ["libgdx"])",
                   {"--png-level", "1", "--png-filter", "adaptive", "--premultiply", "--format",
                    "libgdx"}},
        SameAsPack{
            "OptimizedPng", R"("algorithm": "rows", "png-optimize": true)", {"--png-optimize"}},
        SameAsPack{"OptimizedPngWithoutFilter",
                   R"("algorithm": "rows", "png-optimize": true, "png-filter": "none")",
                   {"--png-optimize", "--png-filter", "none"}}),
    [](const testing::TestParamInfo<SameAsPack>& param) { return param.param.label; });

TEST_F(ProjectBuild, ScaleVariantsAreTheSheetsOfPackAtEachScale) {
    writeProject(R"("algorithm": "maxrects", "padding": 1, "size": "auto",
                    "variants": [{"suffix": "@2x", "scale": 1}, {"suffix": "@1x", "scale": 0.5}])");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    const auto built = outputs(tmp.path() / "out");
    EXPECT_TRUE(built.contains("level1@2x.png"));
    EXPECT_TRUE(built.contains("level1@1x.xml"));

    const std::vector<std::string> options{"--algorithm", "maxrects", "--padding",
                                           "1",           "--size",   "auto"};
    ASSERT_EQ(pack(options, (tmp.path() / "packed/level1@2x").string()), cli::kExitSuccess);
    std::vector<std::string> half = options;
    half.insert(half.end(), {"--scale", "0.5"});
    ASSERT_EQ(pack(half, (tmp.path() / "packed/level1@1x").string()), cli::kExitSuccess);
    EXPECT_EQ(built, outputs(tmp.path() / "packed"));
}

TEST_F(ProjectBuild, OnTheCanvasItWritesWhatExportWritesOfTheSameLayout) {
    test::writeFileText(tmp.path() / "p.vorlim", R"({"version": 1,
        "sprites": [{"path": "art/hero.png", "name": "hero", "x": 5, "y": 7, "width": 40,
                     "height": 32, "lockAspect": true},
                    {"path": "art/coin.png", "name": "coin", "x": 100.5, "y": 0, "width": 8,
                     "height": 8}],
        "atlas": {"output": "out/level1", "format": ["json-array"]}})");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();

    ElementList elements(2);
    elements[0] = {1, 5, 7, 40, 32, (tmp.path() / "art/hero.png").string(), "hero", 0, 1};
    elements[1] = {1, 100.5f, 0, 8, 8, (tmp.path() / "art/coin.png").string(), "coin", 0, 0};
    test::writeFileText(tmp.path() / "a.layout", serializeLayout(elements));
    ASSERT_EQ(run({"export", (tmp.path() / "a.layout").string(), "--format", "json-array", "-o",
                   (tmp.path() / "exported/level1").string()}),
              cli::kExitSuccess)
        << err.str();
    EXPECT_EQ(outputs(tmp.path() / "out"), outputs(tmp.path() / "exported"));
}

// Pivots, borders and animations of a project reach the data files, packed and on the canvas.
TEST_F(ProjectBuild, PerSpriteDataIsWrittenForTheEngines) {
    for (const std::string algorithm : {"canvas", "rows"}) {
        test::writeFileText(tmp.path() / "p.vorlim", R"({"version": 1,
            "sprites": [{"path": "art/hero.png", "name": "hero", "width": 20, "height": 16,
                         "pivot": {"x": 0.5, "y": 1}},
                        {"path": "art/big.png", "name": "panel", "x": 30, "width": 30,
                         "height": 30, "borders": {"left": 4, "top": 5, "right": 6, "bottom": 7}},
                        {"path": "art/coin.png", "name": "spin_1", "x": 70, "width": 8, "height": 8},
                        {"path": "art/coin2.png", "name": "spin_2", "x": 80, "width": 8,
                         "height": 8}],
            "animations": [{"name": "blink", "frames": ["spin_2", "hero", "gone"], "fps": 6,
                            "loop": false}],
            "atlas": {"output": "out/level1", "algorithm": ")" +
                                                         algorithm + R"(",
                      "animations": "auto", "pivot": "0,0", "format": ["json-hash", "starling"]}})");
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        EXPECT_NE(
            err.str().find("the animation 'blink' has a frame 'gone' that no sprite is named"),
            std::string::npos)
            << err.str();
        const auto json = nlohmann::json::parse(test::readFileText(tmp.path() / "out/level1.json"));
        const auto& frames = json["frames"];
        EXPECT_EQ(frames["hero"]["anchor"], nlohmann::json::parse(R"({"x":0.5,"y":1})"))
            << algorithm;
        EXPECT_EQ(frames["panel"]["anchor"], nlohmann::json::parse(R"({"x":0,"y":0})"))
            << algorithm;
        EXPECT_EQ(frames["panel"]["borders"],
                  nlohmann::json::parse(R"({"left":4,"top":5,"right":6,"bottom":7})"))
            << algorithm;
        EXPECT_EQ(
            json["animations"],
            nlohmann::json::parse(R"({"blink":["spin_2","hero"],"spin":["spin_1","spin_2"]})"))
            << algorithm;
        EXPECT_EQ(json["meta"]["animations"]["blink"],
                  nlohmann::json::parse(R"({"frameRate":6,"repeat":0})"))
            << algorithm;
        EXPECT_NE(
            test::readFileText(tmp.path() / "out/level1.xml").find(R"(pivotX="10" pivotY="16")"),
            std::string::npos)
            << algorithm;
    }
}

// A 9-slice sprite's borders and padding kept in the project (in its file's pixels) are written
// beside each other at the size the sheet shows it, whether the sprite stays where it was placed
// or is packed anew (its file has no markers to give them).
TEST_F(ProjectBuild, BordersAndPaddingAreWrittenForLibgdxAtTheSpritesSize) {
    struct Case {
        const char* algorithm;
        int width, height;  // the sprite's in the project; its file is 20 x 16
        const char* written;
    };
    for (const Case& c : {Case{"canvas", 20, 16, "split: 4, 6, 5, 7\npad: 1, 3, 2, 4\n"},
                          Case{"rows", 20, 16, "split: 4, 6, 5, 7\npad: 1, 3, 2, 4\n"},
                          Case{"canvas", 40, 32, "split: 8, 12, 10, 14\npad: 2, 6, 4, 8\n"},
                          Case{"rows", 40, 32, "split: 8, 12, 10, 14\npad: 2, 6, 4, 8\n"}}) {
        const std::string size =
            std::to_string(c.width) + ", \"height\": " + std::to_string(c.height);
        test::writeFileText(tmp.path() / "p.vorlim", R"({"version": 1,
            "sprites": [{"path": "art/hero.png", "name": "panel", "width": )" +
                                                         size + R"(,
                         "borders": {"left": 4, "top": 5, "right": 6, "bottom": 7},
                         "padding": {"left": 1, "top": 2, "right": 3, "bottom": 4}}],
            "atlas": {"output": "out/level1", "algorithm": ")" +
                                                         std::string(c.algorithm) +
                                                         R"(", "format": ["libgdx"]}})");
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        // libGDX's order: left, right, top, bottom.
        const std::string libgdx = test::readFileText(tmp.path() / "out/level1.atlas");
        EXPECT_NE(libgdx.find(c.written), std::string::npos)
            << c.algorithm << " " << c.width << "x" << c.height << "\n"
            << libgdx;
    }
}

struct Change {
    const char* label;
    std::function<void(ProjectBuild&)> apply;
    bool rebuilds;
    std::vector<std::string> options = {};  // of the second build
};

class UpToDate : public ProjectBuild, public testing::WithParamInterface<Change> {};

TEST_P(UpToDate, SkipsOnlyWhenNothingThatWentInOrCameOutChanged) {
    writeProject(R"("algorithm": "maxrects")");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    const auto first = filesBelow(tmp.path() / "out");
    GetParam().apply(*this);
    ASSERT_EQ(build(GetParam().options), cli::kExitSuccess) << err.str();
    const bool skipped = out.str().find("is up to date") != std::string::npos;
    EXPECT_EQ(!skipped, GetParam().rebuilds) << out.str();
    if (skipped) {
        EXPECT_EQ(filesBelow(tmp.path() / "out"), first) << "a skipped build writes nothing";
        EXPECT_EQ(out.str().find('\n'), out.str().size() - 1) << "one line: " << out.str();
    } else {
        EXPECT_TRUE(out.str().empty()) << out.str();
        EXPECT_TRUE(fs::exists(tmp.path() / "out/level1.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpToDate,
    testing::Values(
        Change{"Untouched", [](ProjectBuild&) {}, false},
        Change{"ProjectRewrittenTheSame",
               [](ProjectBuild& fixture) { fixture.writeProject(R"("algorithm": "maxrects")"); },
               false},
        Change{"OneByteOfOneInput",
               [](ProjectBuild& fixture) {
                   const fs::path coin = fixture.tmp.path() / "art/coin.png";
                   auto bytes = test::readFileBytes(coin);
                   bytes[bytes.size() / 2] ^= 1;
                   test::writeFileText(coin, std::string(bytes.begin(), bytes.end()));
               },
               true},
        Change{"ASetting",
               [](ProjectBuild& fixture) {
                   fixture.writeProject(R"("algorithm": "maxrects", "padding": 1)");
               },
               true},
        Change{"ADeletedOutput",
               [](ProjectBuild& fixture) { fs::remove(fixture.tmp.path() / "out/level1.xml"); },
               true},
        Change{"AReplacedOutput",
               [](ProjectBuild& fixture) {
                   test::writeFileText(fixture.tmp.path() / "out/level1.xml", "<TextureAtlas/>");
               },
               true},
        Change{"ForceGiven", [](ProjectBuild&) {}, true, {"--force"}}),
    [](const testing::TestParamInfo<Change>& param) { return param.param.label; });

// The Godot project's folder is taken from the project file's, as the output is; every
// resource and the preview page count as outputs of the build.
TEST_F(ProjectBuild, GodotResourcesNameTheirSheetFromTheGodotProject) {
    for (const std::string canvasOrPacked :
         {R"("algorithm": "canvas")", R"("algorithm": "maxrects")"}) {
        writeProject(canvasOrPacked + R"(, "format": ["godot", "css"], "godot-root": ".")");
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        const std::string hero = test::readFileText(tmp.path() / "out/level1/hero.tres");
        EXPECT_NE(hero.find("path=\"res://out/level1.png\""), std::string::npos) << hero;
        ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
        EXPECT_NE(out.str().find("is up to date"), std::string::npos) << out.str();
        for (const std::string output : {"out/level1/coin.tres", "out/level1.html"}) {
            fs::remove(tmp.path() / output);
            ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
            EXPECT_TRUE(fs::exists(tmp.path() / output)) << "built again without " << output;
        }
    }
    writeProject(R"("algorithm": "maxrects", "format": ["godot"], "godot-root": "art")");
    EXPECT_EQ(build(), cli::kExitUsage);
    EXPECT_NE(err.str().find("outside the Godot project"), std::string::npos) << err.str();
}

// Templates are found from the project's folder, on the canvas as packed, and one that changed
// builds again.
TEST_F(ProjectBuild, TemplatesAreReadFromTheProjectsFolderAndGoIntoTheBuild) {
    fs::create_directories(tmp.path() / "templates");
    test::writeFileText(tmp.path() / "templates/names.txt.mst", "{{#rects}}{{name}} {{/rects}}");
    test::writeFileText(tmp.path() / "templates/Size.mst",
                        "{{config.imageWidth}}x{{config.imageHeight}}");
    const std::string templates =
        R"("templates": ["templates/names.txt.mst", {"path": "templates/Size.mst",
            "extension": "size"}])";
    for (const std::string algorithm : {R"("algorithm": "canvas")", R"("algorithm": "rows")"}) {
        writeProject(algorithm + ", " + templates);
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        EXPECT_EQ(test::readFileText(tmp.path() / "out/level1.txt"),
                  "hero coin coin2 wide tall big ");
        EXPECT_EQ(test::readFileText(tmp.path() / "out/level1.size"), "512x512");
        EXPECT_FALSE(fs::exists(tmp.path() / "out/level1.xml"));
    }
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_NE(out.str().find("is up to date"), std::string::npos) << out.str();
    test::writeFileText(tmp.path() / "templates/names.txt.mst", "{{#rects}}{{name}};{{/rects}}");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_EQ(test::readFileText(tmp.path() / "out/level1.txt"), "hero;coin;coin2;wide;tall;big;");

    // Written back as it was read.
    auto project = readProjectFile((tmp.path() / "p.vorlim").string());
    ASSERT_TRUE(std::holds_alternative<Project>(project)) << std::get<std::string>(project);
    const std::string text = *projectFileText(std::get<Project>(project), tmp.path().string());
    EXPECT_NE(text.find(R"("templates": [
      "templates/names.txt.mst",
      {
        "path": "templates/Size.mst",
        "extension": ".size"
      }
    ])"),
              std::string::npos)
        << text;

    // Beside the XML, which stays when the project is written again.
    writeProject(R"("algorithm": "rows", "format": ["starling"], )" + templates);
    auto both = readProjectFile((tmp.path() / "p.vorlim").string());
    ASSERT_TRUE(std::holds_alternative<Project>(both)) << std::get<std::string>(both);
    const auto again = parseProjectText(
        *projectFileText(std::get<Project>(both), tmp.path().string()), tmp.path().string());
    ASSERT_TRUE(std::holds_alternative<Project>(again)) << std::get<std::string>(again);
    EXPECT_EQ(std::get<Project>(again).atlas.formats, std::get<Project>(both).atlas.formats);
    EXPECT_EQ(std::get<Project>(again).atlas.formats.formats.size(), 1u);

    test::writeFileText(tmp.path() / "templates/names.txt.mst", "{{#rects}}{{name}}");
    EXPECT_EQ(build(), cli::kExitFailure);
    EXPECT_NE(err.str().find("names.txt.mst' is refused: line 1: unclosed section \"rects\""),
              std::string::npos)
        << err.str();
}

TEST_F(ProjectBuild, ADamagedProjectSaysWhyAndWritesNothing) {
    writeProject(R"("algorithm": "maxrects")");
    std::string text = test::readFileText(tmp.path() / "p.vorlim");
    test::writeFileText(tmp.path() / "p.vorlim", text.substr(0, text.size() / 2));
    EXPECT_EQ(build(), cli::kExitFailure);
    EXPECT_NE(err.str().find("cannot read the project"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("damaged at byte"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));
}

TEST_F(ProjectBuild, OutputGivenOnTheCommandLineIsTakenFromTheCurrentFolder) {
    writeProject(R"("algorithm": "rows")");
    ASSERT_EQ(build({"-o", (tmp.path() / "elsewhere/sheet").string()}), cli::kExitSuccess)
        << err.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "elsewhere/sheet.png"));
    EXPECT_TRUE(fs::exists(tmp.path() / "elsewhere/sheet.vorlim-build"));
    EXPECT_FALSE(fs::exists(tmp.path() / "out"));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(ProjectBuild, WatchBuildsOnceForABurstAndGoesOnAfterAFailedBuild) {
    writeProject(R"("algorithm": "rows")");
    const fs::path project = tmp.path() / "p.vorlim";
    const cli::BuildCommand command{project.string(), std::nullopt, 0, false, true};
    cli::ProgressLine progress(err, false);
    cli::WarningLog warnings(err, progress);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int step = 0;
    // Called on the watch's thread between its looks, so it may read what the builds printed.
    const auto script = [&] {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no build came at step " << step << ": " << out.str() << err.str();
            return true;
        }
        const std::size_t built = occurrences(out.str(), "vorlim-pack: built");
        if (step == 0 && built == 1) {
            for (int shade : {10, 20, 30}) {
                save("coin.png", block(8, 8, {static_cast<std::uint8_t>(shade), 0, 0, 255}));
            }
            step = 1;
        } else if (step == 1 && built == 2) {
            test::writeFileText(project, "{\"version\": 1, \"sprites\": [");
            step = 2;
        } else if (step == 2 && err.str().find("cannot read the project") != std::string::npos) {
            writeProject(R"("algorithm": "rows", "padding": 1)");
            step = 3;
        }
        return step == 3 && built == 3;
    };
    EXPECT_EQ(cli::buildProjectFile(command, out, err, progress, warnings, script),
              cli::kExitSuccess);
    EXPECT_EQ(occurrences(out.str(), "vorlim-pack: built"), 3u) << out.str();
    EXPECT_EQ(occurrences(err.str(), "damaged at byte"), 1u) << err.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "out/level1.png"));
}

}  // namespace
}  // namespace vorlim
