#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas/sprite_images.h"
#include "cli/build_project.h"
#include "cli/cli.h"
#include "document/layout_text.h"
#include "image/png/png_writer.h"
#include "project/build_record.h"
#include "project/project_build.h"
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

// Both make the folder they write into; where a file stands in its way, both refuse in the
// same words. A build prints the lines pack prints, unless -q.
TEST_F(ProjectBuild, BuildAndPackTreatTheOutputFolderAndTheSummaryAlike) {
    writeProject(R"("algorithm": "maxrects", "size": "auto")");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "out/level1.png"));
    EXPECT_NE(err.str().find("wrote "), std::string::npos) << err.str();
    ASSERT_EQ(build({"--force", "-q"}), cli::kExitSuccess) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(pack({"--algorithm", "maxrects", "--size", "auto"},
                   (tmp.path() / "new/deeper/level1").string()),
              cli::kExitSuccess)
        << err.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "new/deeper/level1.png"));

    test::writeFileText(tmp.path() / "blocked", "a file");
    ASSERT_EQ(build({"-o", (tmp.path() / "blocked/level1").string()}), cli::kExitFailure);
    const std::string refusedBuild = err.str();
    ASSERT_EQ(pack({}, (tmp.path() / "blocked/level1").string()), cli::kExitFailure);
    EXPECT_EQ(err.str(), refusedBuild);
    EXPECT_NE(refusedBuild.find("could not make the folder "), std::string::npos) << refusedBuild;
}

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
    ASSERT_TRUE(project) << project.failure().message;
    const std::string text = *projectFileText(*project, tmp.path().string());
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
    ASSERT_TRUE(both) << both.failure().message;
    const auto again =
        parseProjectText(*projectFileText(*both, tmp.path().string()), tmp.path().string());
    ASSERT_TRUE(again) << again.failure().message;
    EXPECT_EQ(again->atlas.formats, both->atlas.formats);
    EXPECT_EQ(again->atlas.formats.formats.size(), 1u);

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

// A project of hero and coin side by side, its images `art` from its own folder.
std::string twoSprites(const std::string& art, const std::string& algorithm,
                       const std::string& atlas) {
    return R"({"version": 1, "canvas": {"width": 512, "height": 512}, "sprites": [
        {"path": ")" +
           art + R"(/hero.png", "name": "hero", "width": 20, "height": 16},
        {"path": ")" +
           art + R"(/coin.png", "name": "coin", "x": 30, "width": 8, "height": 8}],
        "atlas": {"algorithm": ")" +
           algorithm + "\"" + (atlas.empty() ? "" : ", " + atlas) + "}}";
}

// One row per way a build could destroy a file it should not touch; every build kind goes
// through every row.
struct OutputCase {
    const char* label;
    std::string projectFile;  // below the temporary folder
    std::string art;          // the images' folder, from the project's
    std::string atlas;        // the project's settings beside the algorithm
    std::function<void(const fs::path& root)> prepare;
    std::vector<std::string> options;
    int exit;
    std::string messagePart;  // of stderr
    std::string untouched;    // a file below the temporary folder that must keep its bytes
};

class OutputIdentity : public ProjectBuild, public testing::WithParamInterface<OutputCase> {};

TEST_P(OutputIdentity, EveryBuildKindChecksItsOutputsBeforeWriting) {
    const OutputCase& c = GetParam();
    const fs::path root = tmp.path();
    for (const std::string algorithm : {"canvas", "rows", "maxrects"}) {
        fs::remove_all(root / "out");
        fs::remove_all(root / "proj");
        fs::create_directories(root / "proj");
        test::writeFileText(root / "victim.txt", "notes");
        if (c.prepare) c.prepare(root);
        test::writeFileText(root / c.projectFile, twoSprites(c.art, algorithm, c.atlas));
        const auto before = filesBelow(root);
        std::vector<std::string> args{"build", (root / c.projectFile).string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(run(args), c.exit) << algorithm << ": " << err.str();
        EXPECT_NE(err.str().find(c.messagePart), std::string::npos)
            << algorithm << ": " << err.str();
        if (!c.untouched.empty()) {
            EXPECT_EQ(test::readFileBytes(root / c.untouched), before.at(c.untouched))
                << algorithm << " overwrote " << c.untouched;
        }
        if (c.exit != cli::kExitSuccess) {
            EXPECT_EQ(filesBelow(root), before) << algorithm << ": a refused build writes nothing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputIdentity,
    testing::Values(OutputCase{"OutputIsAnImage",
                               "p.vorlim",
                               "art",
                               R"("output": "art/hero")",
                               {},
                               {},
                               cli::kExitUsage,
                               "would overwrite the image",
                               "art/hero.png"},
                    OutputCase{"DataFileLinkedToTheSheet",
                               "p.vorlim",
                               "art",
                               R"("output": "out/o")",
                               [](const fs::path& root) {
                                   fs::create_directories(root / "out");
                                   test::writeFileText(root / "out/o.png", "old sheet");
                                   fs::create_symlink("o.png", root / "out/o.xml");
                               },
                               {},
                               cli::kExitUsage,
                               "are one file",
                               "out/o.png"},
                    OutputCase{"ProjectFileIsTheJson",
                               "atlas.json",
                               "art",
                               R"("format": ["json-hash"])",
                               {},
                               {},
                               cli::kExitUsage,
                               "would overwrite the project",
                               "atlas.json"},
                    OutputCase{"ProjectFileIsTheXml",
                               "q.xml",
                               "art",
                               "",
                               {},
                               {},
                               cli::kExitUsage,
                               "would overwrite the project",
                               "q.xml"},
                    OutputCase{"OutputOutsideTheFolder",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "../elsewhere/stolen")",
                               {},
                               {},
                               cli::kExitUsage,
                               "would be written outside the project's folder",
                               ""},
                    OutputCase{"AbsoluteOutputOutsideTheFolder",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "/tmp/vorlim-outside-test/stolen")",
                               {},
                               {},
                               cli::kExitUsage,
                               "would be written outside the project's folder",
                               ""},
                    OutputCase{"LinkOutOfTheFolder",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "build/sheet")",
                               [](const fs::path& root) {
                                   fs::create_directories(root / "proj/build");
                                   fs::create_symlink("../../victim.txt",
                                                      root / "proj/build/sheet.xml");
                               },
                               {},
                               cli::kExitUsage,
                               "the atlas XML",
                               "victim.txt"},
                    OutputCase{"OutsideAllowed",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "../out/level1")",
                               {},
                               {"--allow-outside"},
                               cli::kExitSuccess,
                               "",
                               ""},
                    OutputCase{"OutsideGivenOnTheCommandLine",
                               "proj/p.vorlim",
                               "../art",
                               "",
                               {},
                               {"-o", "out/level1"},
                               cli::kExitSuccess,
                               "",
                               ""},
                    OutputCase{"ImagesOutsideAreRead",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "o")",
                               {},
                               {},
                               cli::kExitSuccess,
                               "",
                               "art/hero.png"},
                    OutputCase{"ImagesOutsideRefusedWhenAsked",
                               "proj/p.vorlim",
                               "../art",
                               R"("output": "o")",
                               {},
                               {"--inputs-inside"},
                               cli::kExitUsage,
                               "which --inputs-inside refuses",
                               "art/hero.png"}),
    [](const testing::TestParamInfo<OutputCase>& param) { return param.param.label; });

// The editor's Build Atlas asks for a build as the CLI does, with the project file named.
TEST_F(ProjectBuild, TheEditorsBuildRequestRefusesToOverwriteTheProject) {
    for (const std::string algorithm : {"canvas", "rows"}) {
        test::writeFileText(tmp.path() / "atlas.json",
                            twoSprites("art", algorithm, R"("format": ["json-hash"])"));
        auto read = readProjectFile((tmp.path() / "atlas.json").string());
        ASSERT_TRUE(read);
        BuildRequest request;
        request.project = *read;
        request.folder = tmp.path().string();
        request.projectPath = (tmp.path() / "atlas.json").string();
        request.force = true;
        request.allowOutside = true;
        const BuildOutcome outcome = buildProject(request, buildOutput(request, "atlas"));
        ASSERT_TRUE(outcome.atlas.failure) << algorithm;
        EXPECT_EQ(outcome.atlas.failure->kind, AtlasFailureKind::Refused);
        EXPECT_TRUE(readProjectFile((tmp.path() / "atlas.json").string()));
    }
}

// Records a build may find beside its outputs: each is ignored, the build runs and replaces it.
struct RecordCase {
    const char* label;
    std::function<std::string(const std::string& written)> edit;  // of the record's text
    std::function<void(const fs::path& out)> alsoDo = {};
};

class DamagedRecord : public ProjectBuild, public testing::WithParamInterface<RecordCase> {};

TEST_P(DamagedRecord, IsIgnoredAndReplaced) {
    writeProject(R"("algorithm": "rows", "format": ["starling", "json-hash"])");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    const fs::path record = tmp.path() / "out/level1.vorlim-build";
    test::writeFileText(record, GetParam().edit(test::readFileText(record)));
    if (GetParam().alsoDo) GetParam().alsoDo(tmp.path() / "out");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_EQ(out.str().find("is up to date"), std::string::npos) << out.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "out/level1.json"));
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_NE(out.str().find("is up to date"), std::string::npos) << "the record was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    testing::Values(
        RecordCase{"InputsANumber", [](const std::string&) { return R"({"inputs": 5})"; }},
        RecordCase{"Null", [](const std::string&) { return "null"; }},
        RecordCase{"AList", [](const std::string&) { return "[1, 2]"; }},
        RecordCase{"BrokenOff",
                   [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        RecordCase{
            "DeeplyNested",
            [](const std::string&) { return std::string(100000, '[') + std::string(100000, ']'); }},
        RecordCase{"Foreign",
                   [](const std::string&) { return R"({"name": "x", "files": {"a": 1}})"; }},
        RecordCase{"FilesOfWrongTypes",
                   [](const std::string& text) {
                       auto json = nlohmann::json::parse(text);
                       json["files"] = {1, nullptr, {{"path", 3}}};
                       return json.dump();
                   }},
        RecordCase{"WarningsOfWrongTypes",
                   [](const std::string& text) {
                       auto json = nlohmann::json::parse(text);
                       json["warnings"] = {{{"kind", 1}}};
                       return json.dump();
                   }},
        RecordCase{"AnOutputLeftOutAndDeleted",
                   [](const std::string& text) {
                       auto json = nlohmann::json::parse(text);
                       auto& files = json["files"];
                       files.erase(std::remove_if(files.begin(), files.end(),
                                                  [](const nlohmann::json& f) {
                                                      return f["path"] == "level1.json";
                                                  }),
                                   files.end());
                       return json.dump();
                   },
                   [](const fs::path& out) { fs::remove(out / "level1.json"); }}),
    [](const testing::TestParamInfo<RecordCase>& param) { return param.param.label; });

// An image rewritten after the up-to-date check and put back once the build is over: the
// sheet shows what was decoded, so the next build must not call it current.
TEST_F(ProjectBuild, AnInputChangedDuringTheBuildIsNotCalledUpToDate) {
    for (const std::string algorithm : {"canvas", "rows"}) {
        test::writeFileText(tmp.path() / "p.vorlim",
                            twoSprites("art", algorithm, R"("output": "out/level1")"));
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        const fs::path coin = tmp.path() / "art/coin.png";
        const auto original = test::readFileBytes(coin);
        auto read = readProjectFile((tmp.path() / "p.vorlim").string());
        BuildRequest request;
        request.project = *read;
        request.folder = tmp.path().string();
        request.projectPath = (tmp.path() / "p.vorlim").string();
        request.force = true;
        request.afterHashing = [&] {
            std::thread([&] { save("coin.png", block(8, 8, {1, 2, 3, 255})); }).join();
        };
        const BuildOutcome changed = buildProject(request, buildOutput(request, "p"));
        ASSERT_FALSE(changed.atlas.failure) << changed.atlas.failure->message;
        test::writeFileText(coin, std::string(original.begin(), original.end()));
        ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
        EXPECT_EQ(out.str().find("is up to date"), std::string::npos) << algorithm;
    }
}

// Two builds of one output at once, its folder not there yet: both succeed every time.
TEST_F(ProjectBuild, TwoBuildsAtOnceBothSucceed) {
    writeProject(R"("algorithm": "rows")");
    auto read = readProjectFile((tmp.path() / "p.vorlim").string());
    BuildRequest request;
    request.project = *read;
    request.folder = tmp.path().string();
    request.projectPath = (tmp.path() / "p.vorlim").string();
    request.force = true;
    const std::string output = buildOutput(request, "p");
    int failures = 0;
    std::string message;
    for (int round = 0; round < 50; ++round) {
        fs::remove_all(tmp.path() / "out");
        BuildOutcome a, b;
        std::thread other([&] { b = buildProject(request, output); });
        a = buildProject(request, output);
        other.join();
        for (const BuildOutcome* outcome : {&a, &b}) {
            if (outcome->atlas.failure) {
                ++failures;
                message = outcome->atlas.failure->message;
            }
        }
    }
    EXPECT_EQ(failures, 0) << message;
}

TEST_F(ProjectBuild, AFolderThatCannotBeMadeSaysWhy) {
    test::writeFileText(tmp.path() / "out", "a file where the folder goes");
    writeProject(R"("algorithm": "rows")");
    EXPECT_EQ(build(), cli::kExitFailure);
    EXPECT_NE(err.str().find("could not make the folder"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find(": Success"), std::string::npos) << err.str();
}

TEST(BuildRecordHash, AFileOverTwoGigabytesIsHashedNotMissing) {
    test::TempDir dir;
    const fs::path big = dir.path() / "big.png";
    { std::ofstream(big, std::ios::binary).put('a'); }
    fs::resize_file(big, (std::uint64_t{1} << 31) + 16);
    const std::optional<std::string> first = fileContentHash(big.string());
    ASSERT_TRUE(first);
    {
        std::fstream file(big, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(std::uint64_t{1} << 31) + 8);
        file.put('b');
    }
    EXPECT_NE(fileContentHash(big.string()), first);
}

// The warnings of the build that made the outputs hold as long as they do: an up-to-date build
// repeats them.
TEST_F(ProjectBuild, AnUpToDateBuildRepeatsTheWarnings) {
    for (const std::string algorithm : {"canvas", "rows"}) {
        test::writeFileText(tmp.path() / "art/coin.png", "not an image");
        test::writeFileText(tmp.path() / "p.vorlim",
                            twoSprites("art", algorithm, R"("output": "out/level1")"));
        // Without the summary line, which only a build that writes prints.
        ASSERT_EQ(build({"--force", "-q"}), cli::kExitSuccess) << err.str();
        const std::string first = err.str();
        EXPECT_NE(first.find("coin.png"), std::string::npos) << algorithm << first;
        ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
        EXPECT_NE(out.str().find("is up to date"), std::string::npos) << algorithm;
        EXPECT_EQ(err.str(), first) << algorithm;
    }
}

// The canvas build warns as export does and stops on warnings when strict.
TEST_F(ProjectBuild, OnTheCanvasCutOffAndSharedNamesWarnAndStopAStrictBuild) {
    struct Case {
        const char* label;
        std::string sprites;
        std::string warning;
    };
    for (const Case& c :
         {Case{"CutOff",
               R"({"path": "art/hero.png", "name": "hero", "x": 1000, "width": 20, "height": 16})",
               "do not fit on the 512x512 sheet"},
          Case{"SameNames",
               R"({"path": "art/hero.png", "name": "a", "width": 20, "height": 16},
                  {"path": "art/coin.png", "name": "a", "x": 30, "width": 8, "height": 8})",
               "2 sprites are named 'a'"}}) {
        for (const bool strict : {false, true}) {
            fs::remove_all(tmp.path() / "out");
            test::writeFileText(tmp.path() / "p.vorlim",
                                R"({"version": 1, "canvas": {"width": 512, "height": 512},
                                    "sprites": [)" +
                                    c.sprites +
                                    R"(], "atlas": {"output": "out/level1", "strict": )" +
                                    (strict ? "true" : "false") + "}}");
            EXPECT_EQ(build(), strict ? cli::kExitFailure : cli::kExitSuccess) << c.label;
            EXPECT_NE(err.str().find(c.warning), std::string::npos) << c.label << err.str();
            EXPECT_EQ(fs::exists(tmp.path() / "out/level1.png"), !strict) << c.label;
        }
    }
}

// A 9-patch image's markers give the borders on the canvas as they do when it is packed.
TEST_F(ProjectBuild, OnTheCanvasANinePatchImageKeepsItsBorders) {
    Image marked = block(12, 12, {200, 0, 0, 255}, 1);
    for (int x = 0; x < 12; ++x) {
        for (int y : {0, 11}) marked.setPixel(x, y, {0, 0, 0, 0});
    }
    for (int y = 0; y < 12; ++y) {
        for (int x : {0, 11}) marked.setPixel(x, y, {0, 0, 0, 0});
    }
    for (int i = 4; i < 7; ++i) {
        marked.setPixel(i, 0, {0, 0, 0, 255});
        marked.setPixel(0, i, {0, 0, 0, 255});
    }
    save("panel.9.png", marked);
    std::string written;
    for (const std::string algorithm : {"rows", "canvas"}) {
        test::writeFileText(tmp.path() / "p.vorlim", R"({"version": 1,
            "sprites": [{"path": "art/panel.9.png", "name": "panel", "width": 10, "height": 10}],
            "atlas": {"output": "out/level1", "algorithm": ")" +
                                                         algorithm +
                                                         R"(", "format": ["libgdx"]}})");
        ASSERT_EQ(build({"--force"}), cli::kExitSuccess) << err.str();
        const std::string libgdx = test::readFileText(tmp.path() / "out/level1.atlas");
        const std::size_t split = libgdx.find("split:");
        ASSERT_NE(split, std::string::npos) << algorithm << "\n" << libgdx;
        const std::string line = libgdx.substr(split, libgdx.find('\n', split) - split);
        if (written.empty()) written = line;
        EXPECT_EQ(line, written) << algorithm;
    }
}

// What a killed build left beside its outputs goes with the next build, up to date or not.
TEST_F(ProjectBuild, LeftoversOfAKilledBuildAreRemovedByTheNextOne) {
    writeProject(R"("algorithm": "rows")");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    const fs::path temporary = tmp.path() / "out/.level1.png.vorlim-Ab12Cd";
    const fs::path lock = tmp.path() / "out/.level1.png.lock";
    test::writeFileText(temporary, std::string(4096, 'x'));
    test::writeFileText(lock, "");
    ASSERT_EQ(build(), cli::kExitSuccess) << err.str();
    EXPECT_NE(out.str().find("is up to date"), std::string::npos);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_FALSE(fs::exists(lock));
}

TEST_F(ProjectBuild, MemoryIsGivenAsToPack) {
    writeProject(R"("algorithm": "rows")");
    EXPECT_EQ(build({"--memory", "64M"}), cli::kExitSuccess) << err.str();
    EXPECT_EQ(build({"--memory", "lots"}), cli::kExitUsage);
    EXPECT_NE(err.str().find("option '--memory' takes a size"), std::string::npos) << err.str();
}

TEST(SpriteImageSize, AHugeAskedSizeStaysWithinAnInt) {
    const auto [width, height] = scaledSize(1, 1, SpriteSize{3e38f, 16}, 1);
    EXPECT_GT(width, kMaxImageSide);
    EXPECT_LE(width, kMaxImageSide + 1);
    EXPECT_EQ(height, 16);
}

// Names that one format would write and another drop or change: every format treats them alike,
// and what is lost is said.
TEST_F(ProjectBuild, NamesAreKeptOrLeftOutAlikeInEveryFormat) {
    struct Case {
        const char* label;
        std::string spriteName;
        std::string animations;
        std::string formats;
        std::string warning;  // empty: none
    };
    for (const std::string algorithm : {"canvas", "rows"}) {
        for (const Case& c : {
                 Case{"TwoAnimationsOfOneName", "hero",
                      R"([{"name": "walk", "frames": ["hero"]}, {"name": "walk", "frames": []}])",
                      R"(["godot", "json-hash", "libgdx"], "godot-root": ".")",
                      "two animations are named 'walk'; the second is left out"},
                 Case{"CssWritesNoAnimations", "hero",
                      R"([{"name": "walk left", "frames": ["hero"]}])", R"(["css"])", ""},
                 Case{"ControlCharacterInStarling", R"(he\u0001ro)", "[]", R"(["starling"])",
                      "the starling format writes the sprite name"},
             }) {
            test::writeFileText(tmp.path() / "p.vorlim",
                                R"({"version": 1, "sprites": [{"path": "art/hero.png", "name": ")" +
                                    c.spriteName + R"(", "width": 20, "height": 16}],
                "animations": )" + c.animations +
                                    R"(, "atlas": {"output": "out/level1", "algorithm": ")" +
                                    algorithm + R"(", "format": )" + c.formats + "}}");
            ASSERT_EQ(build({"--force", "-q"}), cli::kExitSuccess) << c.label << " " << err.str();
            if (c.warning.empty()) {
                EXPECT_EQ(err.str(), "") << c.label;
            } else {
                EXPECT_NE(err.str().find(c.warning), std::string::npos) << c.label << err.str();
            }
        }
        const std::string frames = test::readFileText(tmp.path() / "out/level1.tres");
        EXPECT_EQ(occurrences(frames, "&\"walk\""), 1u) << algorithm << frames;
    }
}

// An output spelled with ".." from a project named from the current folder is found again.
TEST_F(ProjectBuild, AnOutputThroughDotDotIsUpToDateTheSecondTime) {
    fs::create_directories(tmp.path() / "proj/d");
    test::writeFileText(tmp.path() / "proj/p.vorlim",
                        twoSprites("../art", "rows", R"("output": "d/../../out/x")"));
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path() / "proj");
    EXPECT_EQ(run({"build", "p.vorlim", "--allow-outside"}), cli::kExitSuccess) << err.str();
    EXPECT_EQ(run({"build", "p.vorlim", "--allow-outside"}), cli::kExitSuccess) << err.str();
    fs::current_path(before);
    EXPECT_NE(out.str().find("is up to date"), std::string::npos) << out.str();
    EXPECT_TRUE(fs::exists(tmp.path() / "out/x.png"));
}

}  // namespace
}  // namespace vorlim
