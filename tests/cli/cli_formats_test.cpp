#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/quoted_text.h"
#include "cli/cli.h"
#include "document/layout_text.h"
#include "export/atlas_export.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

const std::string kCorpora = VORLIM_CORPORA_DIR;
const std::string kRgbaPng = kCorpora + "/png/pngsuite/basn6a08.png";  // 32 x 32
const std::string kBmp = kCorpora + "/bmp/bmpsuite-2.8/g/pal8.bmp";    // 127 x 64

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CliFormatsTest : public testing::Test {
  protected:
    std::string file(const std::string& name) const { return tmp.file(name); }

    // A copy of a corpus image at `name` below the temporary folder.
    std::string image(const std::string& name, const std::string& from = kRgbaPng) const {
        const fs::path path = tmp.path() / name;
        fs::create_directories(path.parent_path());
        fs::copy_file(from, path);
        return path.string();
    }

    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    nlohmann::json readJson(const std::string& name) const {
        return nlohmann::json::parse(test::readFileText(tmp.path() / name));
    }

    test::TempDir tmp;
    std::ostringstream out, err;
};

TEST_F(CliFormatsTest, PackWritesEveryFormatAskedForBesideOnePng) {
    const std::string a = image("hero.png");
    const std::string b = image("level.bmp", kBmp);
    ASSERT_EQ(run({"pack", "-o", file("out/sheet"), "--format", "json-hash", "--format", "libgdx",
                   "--format", "starling", "--layout", file("out/sheet.layout"), a, b}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(entriesOf(tmp.path() / "out"),
              (std::vector<std::string>{"sheet.atlas", "sheet.json", "sheet.layout", "sheet.png",
                                        "sheet.xml"}));

    const nlohmann::json hash = readJson("out/sheet.json");
    EXPECT_EQ(hash["meta"]["image"], "sheet.png");
    EXPECT_EQ(hash["frames"]["level"]["frame"],
              nlohmann::json::parse(R"({"x":0,"y":0,"w":127,"h":64})"));
    EXPECT_EQ(hash["frames"]["hero"]["frame"],
              nlohmann::json::parse(R"({"x":127,"y":0,"w":32,"h":32})"));
    EXPECT_NE(
        test::readFileText(tmp.path() / "out/sheet.atlas").find("hero\nbounds: 127, 0, 32, 32\n"),
        std::string::npos);
    // The XML beside them is the one written without --format, byte for byte.
    const ElementList laidOut =
        parseLayoutText(test::readFileText(tmp.path() / "out/sheet.layout"));
    EXPECT_EQ(test::readFileText(tmp.path() / "out/sheet.xml"),
              textureAtlasXml(laidOut, file("out/sheet.png")));
}

TEST_F(CliFormatsTest, TemplatesWriteTheirFilesPerSheetBesideTheFormats) {
    const std::string a = image("level.bmp", kBmp);
    const std::string b = image("again.bmp", kBmp);
    test::writeFileText(tmp.path() / "engine.txt.mst",
                        "{{config.imageName}} {{config.sheetIndex}}/{{config.sheetCount}}\n"
                        "{{#rects}}{{name}} {{frame.x}},{{frame.y}} {{frame.w}}x{{frame.h}}\n"
                        "{{/rects}}");
    // Two of 127 x 64 on sheets of at most 127: one each.
    ASSERT_EQ(run({"pack", "-o", file("sheet"), "--size", "auto", "--max-size", "127",
                   "--multipack", "--format", "json-hash", "--template", file("engine.txt.mst"),
                   a, b}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(test::readFileText(tmp.path() / "sheet.txt"), "sheet.png 0/2\nlevel 0,0 127x64\n");
    EXPECT_EQ(test::readFileText(tmp.path() / "sheet-1.txt"),
              "sheet-1.png 1/2\nagain 0,0 127x64\n");
    EXPECT_TRUE(fs::exists(tmp.path() / "sheet.json"));
    EXPECT_FALSE(fs::exists(tmp.path() / "sheet.xml"));
}

TEST_F(CliFormatsTest, ATemplateThatDoesNotParseFailsTheRunBeforeAFileIsWritten) {
    const std::string a = image("hero.png");
    test::writeFileText(tmp.path() / "bad.json.mst", "{\n  {{#rects}}\n  {{name}}\n}\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", "-o", file("sheet"), "--template", file("bad.json.mst"),
                                   a},
          std::vector<std::string>{"pack", "-o", file("sheet"), "--template",
                                   file("missing.json.mst"), a}}) {
        EXPECT_EQ(run(args), kExitFailure);
        EXPECT_FALSE(fs::exists(tmp.path() / "sheet.png"));
    }
    run({"pack", "-o", file("sheet"), "--template", file("bad.json.mst"), a});
    EXPECT_EQ(err.str(), "vorlim-pack: the template " + vorlim::quoted(file("bad.json.mst")) +
                             " is refused: line 2: unclosed section \"rects\"\n");
}

TEST_F(CliFormatsTest, SeveralSheetsGetAFileEachOrOneForAll) {
    const std::vector<std::string> images{image("a.bmp", kBmp), image("b.bmp", kBmp),
                                          image("c.bmp", kBmp)};
    // Three of these fill two sheets of at most 128 pixels.
    const auto packInto = [&](const std::string& output, std::vector<std::string> formats) {
        std::vector<std::string> args{"pack",   "--algorithm", "maxrects",  "--size",
                                      "auto",   "--max-size",  "128",       "--multipack",
                                      "--trim", "-o",          file(output)};
        for (const std::string& format : formats) args.insert(args.end(), {"--format", format});
        args.insert(args.end(), images.begin(), images.end());
        return run(args);
    };
    ASSERT_EQ(packInto("s", {"json-array", "libgdx", "starling"}), kExitSuccess) << err.str();
    EXPECT_EQ(tmp.entries(),
              (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "s-1.json", "s-1.png", "s-1.xml",
                                        "s.atlas", "s.json", "s.png", "s.xml"}));
    EXPECT_EQ(readJson("s-1.json")["meta"]["image"], "s-1.png");
    const std::string atlas = test::readFileText(tmp.path() / "s.atlas");
    EXPECT_NE(atlas.find("s.png\nsize: "), std::string::npos) << atlas;
    EXPECT_NE(atlas.find("\n\ns-1.png\nsize: "), std::string::npos) << atlas;

    ASSERT_EQ(packInto("p", {"phaser3"}), kExitSuccess) << err.str();
    const nlohmann::json phaser = readJson("p.json");
    ASSERT_EQ(phaser["textures"].size(), 2u);
    EXPECT_EQ(phaser["textures"][1]["image"], "p-1.png");
    EXPECT_FALSE(fs::exists(tmp.path() / "p-1.json"));
}

TEST_F(CliFormatsTest, EngineFormatsWriteAFileASheetOrAFolderForAll) {
    const std::vector<std::string> images{image("art/a.bmp", kBmp), image("art/b.bmp", kBmp),
                                          image("art/hero/c.bmp", kBmp)};
    fs::create_directory(tmp.path() / "game");
    std::vector<std::string> args{
        "pack",       "--algorithm", "maxrects",       "--size",   "auto",
        "--max-size", "128",         "--multipack",    "--trim",   "--names",
        "path",       "--format",    "cocos2d",        "--format", "unity",
        "--format",   "css",         "--format",       "godot",    "--godot-root",
        file("game"), "-o",          file("game/ui/s")};
    args.insert(args.end(), images.begin(), images.end());
    // The folder game/ui does not exist yet: the run makes it, as a build does.
    ASSERT_EQ(run(args), kExitSuccess) << err.str();
    EXPECT_EQ(entriesOf(tmp.path() / "game/ui"),
              (std::vector<std::string>{"s", "s-1.plist", "s-1.png", "s-1.tpsheet", "s.css",
                                        "s.html", "s.plist", "s.png", "s.tpsheet"}));
    EXPECT_EQ(entriesOf(tmp.path() / "game/ui/s"),
              (std::vector<std::string>{"a.tres", "b.tres", "hero"}));
    const std::string hero = test::readFileText(tmp.path() / "game/ui/s/hero/c.tres");
    EXPECT_NE(hero.find("path=\"res://ui/s"), std::string::npos) << hero;
    EXPECT_NE(test::readFileText(tmp.path() / "game/ui/s.css").find("url(\"s-1.png\")"),
              std::string::npos);
}

TEST_F(CliFormatsTest, ExportWritesTheFormatsOfALayout) {
    SpriteElement sprite{1, 10.75f, -5.5f, 64, 64, kRgbaPng, "Tom & \"Jerry\""};
    std::ofstream(file("scene.layout"), std::ios::binary) << serializeLayout({sprite});
    ASSERT_EQ(run({"export", file("scene.layout"), "-o", file("scene"), "--format", "phaser3",
                   "--pivot", "0.5,1"}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(tmp.entries(), (std::vector<std::string>{"scene.json", "scene.layout", "scene.png"}));
    const nlohmann::json atlas = readJson("scene.json");
    const nlohmann::json& frame = atlas["textures"][0]["frames"][0];
    EXPECT_EQ(frame["filename"], "Tom & \"Jerry\"");
    EXPECT_EQ(frame["frame"], nlohmann::json::parse(R"({"x":10,"y":-5,"w":64,"h":64})"));
    EXPECT_EQ(frame["pivot"], nlohmann::json::parse(R"({"x":0.5,"y":1})"));
}

TEST_F(CliFormatsTest, PathNamesKeepSameNamedFilesInDifferentFoldersApart) {
    const std::string walk = image("art/hero/walk_01.png");
    const std::string sameName = image("art/ui/walk_01.png");
    const std::string quoted = image("art/ui/say \"hi\" \\ \xC3\xA9.png");
    ASSERT_EQ(run({"pack", "--names", "path", "--format", "json-array", "-o", file("s"), walk,
                   sameName, quoted}),
              kExitSuccess)
        << err.str();
    const auto filenames = [&](const std::string& jsonFile) {
        const nlohmann::json atlas = readJson(jsonFile);
        std::vector<std::string> names;
        for (const auto& frame : atlas["frames"]) names.push_back(frame["filename"]);
        return names;
    };
    EXPECT_EQ(filenames("s.json"), (std::vector<std::string>{"hero/walk_01", "ui/walk_01",
                                                             "ui/say \"hi\" \\ \xC3\xA9"}));

    // Below a root of one's own, with relative paths.
    const fs::path before = fs::current_path();
    fs::current_path(tmp.path());
    const int status = run({"pack", "--names", "path", "--root", ".", "--format", "json-array",
                            "-o", "r", "art/hero/walk_01.png", "./art/ui/../hero/walk_01.png"});
    fs::current_path(before);
    ASSERT_EQ(status, kExitSuccess) << err.str();
    EXPECT_EQ(filenames("r.json"),
              (std::vector<std::string>{"art/hero/walk_01", "art/hero/walk_01"}));
}

TEST_F(CliFormatsTest, RefusalsExitWithTwoAndWriteNothing) {
    const std::string plain = image("in/plain.png");
    const std::string colon = image("in/key: value.png");
    const std::string outside = image("elsewhere/far.png");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"pack", "-o", file("s"), "--format", "json-array", "--format", "json-hash", plain},
         "formats 'json-array' and 'json-hash' would both write '" + file("s.json") + "'"},
        {{"pack", "-o", file("s"), "--format", "libgdx", "--pivot", "0.5,0.5", plain},
         "the libgdx format has no pivot"},
        {{"pack", "-o", file("s"), "--format", "libgdx", plain, colon},
         "the libgdx format cannot hold the sprite name 'key: value'"},
        {{"pack", "-o", file(" s"), "--format", "libgdx", plain},
         "the libgdx format cannot hold the image name ' s.png'"},
        {{"pack", "-o", file("s"), "--names", "path", "--root", file("in"), plain, outside},
         "the image '" + outside + "' is not inside the root folder '" + file("in") + "'"},
        {{"pack", "-o", file("s"), "--format", "godot", "--godot-root", file("in"), plain},
         "the sheets would lie outside the Godot project '" + file("in") + "'"},
        {{"pack", "-o", file("s"), "--format", "godot", "--godot-root", plain, plain},
         "the Godot project '" + plain + "' is not a folder"},
        {{"pack", "-o", file("s"), "--format", "css", "--format", "godot", "--godot-root",
          tmp.path().string(), plain, colon},
         "the css format cannot hold the sprite name 'key: value': it is a class name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), kExitUsage) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one line: " << err.str();
        EXPECT_EQ(tmp.entries(), (std::vector<std::string>{"elsewhere", "in"})) << c.message;
    }
}

TEST_F(CliFormatsTest, NamesAreCheckedAsTheReadersWillSeeThem) {
    struct Case {
        std::string name;
        std::vector<std::string> images;  // made below the temporary folder
        std::vector<std::string> args;    // before the images
        int status;
        std::string message;  // on stderr
        std::function<void()> check;
    };
    const std::string root = file("art");
    const Case cases[] = {
        {"a sprite named by a no-break space alone",
         {"art/\u00A0.png"},
         {"--format", "libgdx", "-o", file("s")},
         kExitUsage,
         "the libgdx format cannot hold the sprite name '\u00A0'",
         nullptr},
        {"a sheet whose name begins with an ideographic space",
         {"art/hero.png"},
         {"--format", "libgdx", "-o", file("\u3000ui")},
         kExitUsage,
         "cannot hold the image name '\u3000ui.png'",
         nullptr},
        {"names that become one once not UTF-8 is replaced",
         {"art/caf\xE9.png", "art/caf\xE8.png"},
         {"--format", "json-hash", "-o", file("s")},
         kExitSuccess,
         "warning: 2 sprites are named 'caf\uFFFD'; every reader of the atlas keeps only one",
         nullptr},
        {"a backslash is part of the names of the sheet and the sprite",
         {"art/x\\y.png"},
         {"-o", file("ui\\s")},
         kExitSuccess,
         "",
         [&] {
             const std::string xml = test::readFileText(file("ui\\s.xml"));
             EXPECT_NE(xml.find("imagePath=\"ui\\s.png\""), std::string::npos) << xml;
             EXPECT_NE(xml.find("name=\"x\\y\""), std::string::npos) << xml;
         }},
        {"and of the other sheets of a multipack",
         {"art/a.png", "art/b.png"},
         {"--size", "auto", "--max-size", "32", "--multipack", "--format", "json-hash", "-o",
          file("ui\\m")},
         kExitSuccess,
         "",
         [&] {
             EXPECT_EQ(readJson("ui\\m.json")["meta"]["related_multi_packs"],
                       nlohmann::json::parse(R"(["ui\\m-1.json"])"));
             EXPECT_EQ(readJson("ui\\m-1.json")["meta"]["image"], "ui\\m-1.png");
         }},
        {"a root that is a file",
         {"art/a.png"},
         {"--names", "path", "--root", file("art/a.png"), "-o", file("s")},
         kExitUsage,
         "the root '" + file("art/a.png") + "' is not a folder",
         nullptr},
        {"a name that comes out as a dot",
         {"art/..png"},
         {"--names", "path", "--root", root, "-o", file("s")},
         kExitUsage,
         "the image '" + file("art/..png") + "' gets no name below the root folder '" + root + "'",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp.path() / "art");
        std::vector<std::string> args = {"pack"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        for (const std::string& name : c.images) args.push_back(image(name));
        const std::vector<std::string> before = tmp.entries();
        EXPECT_EQ(run(args), c.status) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        if (c.status != kExitSuccess) {
            EXPECT_EQ(tmp.entries(), before) << "nothing written";
        }
        if (c.check) c.check();
    }
}

}  // namespace
}  // namespace vorlim::cli
