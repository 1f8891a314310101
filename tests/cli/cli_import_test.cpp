// Atlases packed with trim, turns, aliases and several sheets, then imported: every sprite comes
// back with the pixels of its source image, in every format that can say how it was packed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "export/atlas_format.h"
#include "image/codecs/image_codecs.h"
#include "image/image_ops.h"
#include "image/png/png_writer.h"
#include "project/project_file.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

// Opaque patterns inside transparent margins on every side, so that a trim cuts all four.
Image sprite(int width, int height, int seed) {
    Image picture = test::patterned(width, height, 2 + seed % 3, seed);
    Image framed = *Image::create(picture.width + 3, picture.height + 1);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) framed.setPixel(x, y, picture.pixel(x, y));
    }
    return framed;
}

bool samePixels(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

class CliImport : public testing::Test {
  protected:
    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    // Wide and tall sprites that turn to fit, two alike for an alias, too many for one sheet.
    std::vector<std::string> writeSprites() {
        fs::create_directories(tmp.path() / "art");
        const std::vector<std::pair<int, int>> sizes{{30, 8},  {6, 26}, {12, 12}, {20, 14},
                                                     {9, 9},   {25, 5}, {16, 16}, {14, 18},
                                                     {18, 10}, {12, 12}};
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // The last is the third again, for an alias.
            const int seed = i + 1 == sizes.size() ? 2 : static_cast<int>(i);
            const std::string path = tmp.file("art/s" + std::to_string(i) + ".png");
            EXPECT_TRUE(writePngFile(sprite(sizes[i].first, sizes[i].second, seed), path));
            paths.push_back(path);
        }
        return paths;
    }

    test::TempDir tmp;
    std::ostringstream out, err;
};

struct Packed {
    std::string format;
    std::string dataFile;     // of the first sheet; a format of one file per sheet has more
    bool turns;               // the format can say a sprite is turned
    bool trims;               // and that it is trimmed
    std::string turned = {};  // what its file says of a turned sprite
};

TEST_F(CliImport, EverySpriteComesBackWithItsSourcesPixels) {
    const std::vector<std::string> sources = writeSprites();
    const std::vector<Packed> formats{
        {"starling", "sheet.xml", true, true},     {"json-hash", "sheet.json", true, true},
        {"json-array", "sheet.json", false, true}, {"phaser3", "sheet.json", false, true},
        {"libgdx", "sheet.atlas", true, true},     {"cocos2d", "sheet.plist", true, true},
        {"unity", "sheet.tpsheet", false, false},  {"godot", "sheet", false, true},
    };
    for (const Packed& packed : formats) {
        SCOPED_TRACE(packed.format);
        const fs::path folder = tmp.path() / packed.format;
        fs::create_directories(folder);
        std::vector<std::string> args{
            "pack",        "-q",          "-o",          (folder / "sheet").string(),
            "--format",    packed.format, "--algorithm", "maxrects",
            "--size",      "auto",        "--max-size",  "40",
            "--multipack", "--alias"};
        if (packed.trims) args.push_back("--trim");
        if (packed.format == "godot") args.insert(args.end(), {"--godot-root", folder.string()});
        if (packed.turns) args.push_back("--rotate");
        args.insert(args.end(), sources.begin(), sources.end());
        ASSERT_EQ(run(args), kExitSuccess) << err.str();
        ASSERT_TRUE(fs::exists(folder / "sheet-1.png")) << "one sheet only";

        std::vector<std::string> atlases{(folder / packed.dataFile).string()};
        if (packed.format != "phaser3" && packed.format != "libgdx" && packed.format != "godot") {
            for (int k = 1; fs::exists(folder / ("sheet-" + std::to_string(k) + ".png")); ++k) {
                atlases.push_back((folder / ("sheet-" + std::to_string(k) +
                                             fs::path(packed.dataFile).extension().string()))
                                      .string());
            }
        }
        if (packed.turns) {
            std::string all;
            for (const std::string& atlas : atlases) all += test::readFileText(atlas);
            EXPECT_NE(all.find(packed.turned), std::string::npos) << "no sprite was turned";
        }
        std::vector<std::string> import{"import", "-o", (folder / "sprites").string()};
        import.insert(import.end(), atlases.begin(), atlases.end());
        ASSERT_EQ(run(import), kExitSuccess) << err.str();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const auto source = loadImageFile(sources[i]);
            const auto back =
                loadImageFile((folder / "sprites" / ("s" + std::to_string(i) + ".png")).string());
            ASSERT_TRUE(source && back) << "s" << i;
            EXPECT_TRUE(samePixels(*source, *back)) << "s" << i << " comes back otherwise";
        }
    }
}

struct PeerExport {
    std::string exporter;  // as free-tex-packer-core names it
    std::string dataFile;
    std::vector<std::string> flags = {};
};

// Another packer's files, trimmed and turned: free-tex-packer-core, as its package packs.
TEST_F(CliImport, FreeTexPackerCoresAtlasesComeBackExactly) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; free-tex-packer-core was not run";
    }
    const std::vector<std::string> sources = writeSprites();
    // Its Spine template writes no trim offsets and says "turned" of frames it turned the other
    // way from the one that libGDX and Spine turn back.
    const std::vector<PeerExport> exports{{"JsonHash", "pack.json"},
                                          {"XML", "pack.xml"},
                                          {"Spine", "pack.atlas", {"notrim", "norotate"}}};
    for (const PeerExport& peer : exports) {
        SCOPED_TRACE(peer.exporter);
        const fs::path folder = tmp.path() / peer.exporter;
        std::string command =
            "node " + test::shellQuoted((test::kReadersDir / "free-tex-pack.mjs").string()) + " " +
            peer.exporter + " " + test::shellQuoted(folder.string());
        for (const std::string& flag : peer.flags) command += " " + flag;
        for (const std::string& source : sources) command += " " + test::shellQuoted(source);
        const std::string printed = test::outputOf(command + " 2>&1");
        ASSERT_TRUE(fs::exists(folder / peer.dataFile)) << printed;
        // Several sheets when they do not fit on one; each has its data file.
        std::vector<std::string> atlases;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == fs::path(peer.dataFile).extension()) {
                atlases.push_back(entry.path().string());
            }
        }
        std::vector<std::string> import{"import", "-o", (folder / "sprites").string()};
        import.insert(import.end(), atlases.begin(), atlases.end());
        ASSERT_EQ(run(import), kExitSuccess) << err.str();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const auto source = loadImageFile(sources[i]);
            const auto back =
                loadImageFile((folder / "sprites" / ("s" + std::to_string(i) + ".png")).string());
            ASSERT_TRUE(source && back) << "s" << i;
            EXPECT_TRUE(samePixels(*source, *back)) << "s" << i << " comes back otherwise";
        }
    }
}

// Where a picture's pixels that are not wholly transparent lie.
PixelRect opaqueBox(const Image& image) {
    PixelRect box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixel(x, y).a != 0) box = box.united({x, y, 1, 1});
        }
    }
    return box;
}

std::optional<Image> part(const Image& image, const PixelRect& box) {
    std::optional<Image> cut = Image::create(box.width, box.height);
    if (!cut) return cut;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x)
            cut->setPixel(x, y, image.pixel(box.left + x, box.top + y));
    }
    return cut;
}

// The picture turned half round.
Image halfTurned(const Image& image) {
    Image turned = *Image::create(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            turned.setPixel(image.width - 1 - x, image.height - 1 - y, image.pixel(x, y));
        }
    }
    return turned;
}

// free-tex-packer-core's Spine files say less than it packed: its template writes every
// region's offset as 0,0, and it turns sprites clockwise where libGDX and Spine's runtime turn
// "rotate: true" back as turned the other way. Each sprite comes back as those read the file:
// at its source size, its trimmed part at the bottom left with every pixel exact, and a turned
// one half round.
TEST_F(CliImport, FreeTexPackerCoresTrimmedAndTurnedSpineAtlasComesBackAsSpineReadsIt) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; free-tex-packer-core was not run";
    }
    const std::vector<std::string> sources = writeSprites();
    const fs::path folder = tmp.path() / "spine";
    std::string command = "node " +
                          test::shellQuoted((test::kReadersDir / "free-tex-pack.mjs").string()) +
                          " Spine " + test::shellQuoted(folder.string());
    for (const std::string& source : sources) command += " " + test::shellQuoted(source);
    const std::string printed = test::outputOf(command + " 2>&1");
    ASSERT_TRUE(fs::exists(folder / "pack.atlas")) << printed;
    std::vector<std::string> atlases;
    std::string all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".atlas") continue;
        atlases.push_back(entry.path().string());
        all += test::readFileText(entry.path());
    }
    std::vector<std::string> import{"import", "-o", (folder / "sprites").string()};
    import.insert(import.end(), atlases.begin(), atlases.end());
    ASSERT_EQ(run(import), kExitSuccess) << err.str();
    bool someTurned = false, someTrimmed = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string name = "s" + std::to_string(i);
        SCOPED_TRACE(name);
        const bool turned = all.find("\n" + name + "\n  rotate: true") != std::string::npos;
        someTurned = someTurned || turned;
        const auto source = loadImageFile(sources[i]);
        const auto back = loadImageFile((folder / "sprites" / (name + ".png")).string());
        ASSERT_TRUE(source && back);
        ASSERT_EQ(back->width, source->width);
        ASSERT_EQ(back->height, source->height);
        const PixelRect sourceBox = opaqueBox(*source), backBox = opaqueBox(*back);
        ASSERT_EQ(backBox.width, sourceBox.width);
        ASSERT_EQ(backBox.height, sourceBox.height);
        someTrimmed = someTrimmed || sourceBox != boundsOf(*source);
        const Image trimmed = *part(*source, sourceBox);
        EXPECT_TRUE(samePixels(turned ? halfTurned(trimmed) : trimmed, *part(*back, backBox)))
            << "the trimmed part comes back otherwise";
        EXPECT_EQ(backBox.left, 0);
        EXPECT_EQ(backBox.bottom(), back->height);
    }
    EXPECT_TRUE(someTurned) << "no sprite was turned";
    EXPECT_TRUE(someTrimmed) << "no sprite was trimmed";
}

TEST_F(CliImport, AProjectHoldsTheSpritesWithTheirPivotsWhereTheyLay) {
    const std::vector<std::string> sources = writeSprites();
    ASSERT_EQ(run({"pack", "-q", "-o", tmp.file("one"), "--format", "json-hash", "--pivot", "0.5,1",
                   "--trim", sources[0], sources[2]}),
              kExitSuccess)
        << err.str();
    ASSERT_EQ(run({"import", "-o", tmp.file("sprites"), "--project", tmp.file("p.vorlim"),
                   tmp.file("one.json")}),
              kExitSuccess)
        << err.str();
    auto project = readProjectFile(tmp.file("p.vorlim"));
    ASSERT_TRUE(project) << project.failure().message;
    const Project& p = *project;
    ASSERT_EQ(p.sprites.size(), 2u);
    EXPECT_EQ(p.sprites[0].name, "s0");
    EXPECT_EQ(p.sprites[0].pivot, (AtlasPivot{0.5, 1}));
    const auto source = loadImageFile(sources[0]);
    EXPECT_EQ(p.sprites[0].width, static_cast<float>(source->width));
    EXPECT_EQ(p.atlas.algorithm, AtlasAlgorithm::Canvas);
    // Built again on its canvas, each sprite's pixels lie where the sheet had them.
    ASSERT_EQ(run({"build", tmp.file("p.vorlim"), "-o", tmp.file("again")}), kExitSuccess)
        << err.str();
    const auto before = loadImageFile(tmp.file("one.png"));
    const auto after = loadImageFile(tmp.file("again.png"));
    ASSERT_TRUE(before && after);
    for (int y = 0; y < before->height; ++y) {
        for (int x = 0; x < before->width; ++x) {
            ASSERT_EQ(before->pixel(x, y), after->pixel(x, y)) << x << "," << y;
        }
    }
}

// A project packed and imported back: its sprites' pivots and borders and its animations are
// those it had.
TEST_F(CliImport, AProjectsPivotsBordersAndAnimationsComeBack) {
    const std::vector<std::string> sources = writeSprites();
    Project project;
    project.canvasSide = 512;
    project.atlas.algorithm = AtlasAlgorithm::MaxRects;
    project.atlas.pack.trim = true;
    project.atlas.pack.rotate = true;
    project.atlas.formats.formats = {findAtlasFormat("json-hash")};
    project.atlas.output = "packed/sheet";
    for (std::size_t i = 0; i < 4; ++i) {
        const auto image = loadImageFile(sources[i]);
        ProjectSprite sprite;
        sprite.path = sources[i];
        sprite.name = "s" + std::to_string(i);
        sprite.width = static_cast<float>(image->width);
        sprite.height = static_cast<float>(image->height);
        if (i % 2 == 0) sprite.pivot = AtlasPivot{0.25 * static_cast<double>(i), 1};
        if (i >= 2) sprite.borders = AtlasInsets{2, 1, 3, static_cast<long long>(i)};
        project.sprites.push_back(sprite);
    }
    project.animations = {{"walk", {"s0", "s1", "s3"}, 12, true}, {"jump", {"s2"}, 8.5, false}};
    test::writeFileText(tmp.path() / "p.vorlim", *projectFileText(project, tmp.path().string()));
    ASSERT_EQ(run({"build", tmp.file("p.vorlim")}), kExitSuccess) << err.str();
    ASSERT_EQ(run({"import", "-o", tmp.file("back"), "--project", tmp.file("back.vorlim"), "--pack",
                   tmp.file("packed/sheet.json")}),
              kExitSuccess)
        << err.str();
    auto read = readProjectFile(tmp.file("back.vorlim"));
    ASSERT_TRUE(read) << read.failure().message;
    const Project& back = *read;
    ASSERT_EQ(back.sprites.size(), project.sprites.size());
    for (const ProjectSprite& sprite : project.sprites) {
        const auto found =
            std::find_if(back.sprites.begin(), back.sprites.end(),
                         [&](const ProjectSprite& s) { return s.name == sprite.name; });
        ASSERT_NE(found, back.sprites.end()) << sprite.name;
        EXPECT_EQ(found->pivot, sprite.pivot) << sprite.name;
        EXPECT_EQ(found->borders, sprite.borders) << sprite.name;
        EXPECT_EQ(found->width, sprite.width) << sprite.name;
    }
    EXPECT_EQ(back.animations, project.animations);
    EXPECT_EQ(back.atlas.algorithm, AtlasAlgorithm::MaxRects);
}

TEST_F(CliImport, RefusesBeforeWritingAnything) {
    test::writeFileText(tmp.path() / "sheet.json",
                        R"({"frames": {"../escape": {"frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
                            "far": {"frame": {"x": 30, "y": 0, "w": 4, "h": 4}}},
                            "meta": {"image": "sheet.png"}})");
    ASSERT_TRUE(writePngFile(*Image::create(32, 32), tmp.file("sheet.png")));
    EXPECT_EQ(run({"import", "-o", tmp.file("out"), tmp.file("sheet.json")}), kExitFailure);
    EXPECT_NE(err.str().find("the sprite '../escape' cannot be a file"), std::string::npos)
        << err.str();
    EXPECT_TRUE(!fs::exists(tmp.path() / "out") || fs::is_empty(tmp.path() / "out"));
    test::writeFileText(tmp.path() / "sheet.json",
                        R"({"frames": {"far": {"frame": {"x": 30, "y": 0, "w": 4, "h": 4}}},
                            "meta": {"image": "sheet.png"}})");
    EXPECT_EQ(run({"import", "-o", tmp.file("out"), tmp.file("sheet.json")}), kExitFailure);
    EXPECT_NE(err.str().find("the sprite 'far' at 30,0 4x4 lies outside its sheet of 32x32"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(run({"import", tmp.file("sheet.json")}), kExitUsage);
    EXPECT_EQ(run({"import", "-o", "x", "--pack", tmp.file("sheet.json")}), kExitUsage);
}

// A grid sheet split and packed again by name: a row is an animation, an empty cell no file.
TEST_F(CliImport, SplitWritesTheCellsOfAGridSheet) {
    Image sheet = *Image::create(2 + 3 * 8 + 2 * 1 + 2, 2 + 2 * 8 + 1 + 2);
    for (const auto& [col, row] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        sheet.setPixel(2 + col * 9 + 3, 2 + row * 9 + 4, {200, 10, 10, 255});
    }
    ASSERT_TRUE(writePngFile(sheet, tmp.file("hero.png")));
    ASSERT_EQ(run({"split", tmp.file("hero.png"), "--grid", "3x2", "--margin", "2", "--spacing",
                   "1", "--skip-empty", "--animations", "rows", "-o", tmp.file("cells")}),
              kExitSuccess)
        << err.str();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp.path() / "cells")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"hero_00_00.png", "hero_00_01.png", "hero_01_00.png"}));
    const auto cell = loadImageFile(tmp.file("cells/hero_00_01.png"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->width, 8);
    EXPECT_EQ(cell->pixel(3, 4), (Rgba8{200, 10, 10, 255}));
    ASSERT_EQ(run({"pack", "-q", "-o", tmp.file("again"), "--format", "json-hash", "--animations",
                   "auto", tmp.file("cells/hero_00_00.png"), tmp.file("cells/hero_00_01.png"),
                   tmp.file("cells/hero_01_00.png")}),
              kExitSuccess)
        << err.str();
    const auto data = nlohmann::json::parse(test::readFileText(tmp.path() / "again.json"));
    EXPECT_EQ(data["animations"]["hero_00"],
              nlohmann::json::parse(R"(["hero_00_00", "hero_00_01"])"));

    EXPECT_EQ(run({"split", tmp.file("hero.png"), "--cell", "0x4", "-o", tmp.file("x")}),
              kExitUsage);
    EXPECT_EQ(
        run({"split", tmp.file("hero.png"), "--cell", "4x4", "--grid", "2x2", "-o", tmp.file("x")}),
        kExitUsage);
    EXPECT_EQ(run({"split", tmp.file("hero.png"), "--grid", "5x2", "-o", tmp.file("x")}),
              kExitFailure);
    EXPECT_NE(err.str().find("does not divide into 5x2 equal cells"), std::string::npos)
        << err.str();
}

}  // namespace
}  // namespace vorlim::cli
