// Every format read back by the parsers of the engines that read it (Phaser 3, PixiJS,
// spine-core), run under Node from tests/readers: each must find every frame with the region we
// wrote, its rotation, trim, pivot and 9-slice borders, drawn from the corners that turn it back
// upright, and build every animation with its frames in play order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas_cases.h"
#include "base/utf8_text.h"
#include "export/atlas_data_files.h"
#include "export/atlas_format.h"
#include "image/png/png_writer.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::kReadersDir;
using test::shellQuoted;

// How a reader tells a sprite's animations.
enum class Animations {
    FrameNames,    // PixiJS: each name to its frames' names
    PhaserConfig,  // Phaser's animation manager, given the names and the file's settings, and
                   // Godot's SpriteFrames: frames, frame rate and looping
    RegionIndex,   // libGDX and Spine: the frames carry the animation's name and an index
    None,          // Cocos2d-x, Unity: none
};

struct Reader {
    std::string_view format;
    std::string_view reader;  // as tests/readers/read-atlas.mjs names it
    bool readsPivot;
    Animations animations;
    bool readsPremultiplied = false;
    // Formats that cannot say "turned" are not given turned frames.
    bool readsTurned = true;
    // Unity's sheet has no source size: a trimmed sprite is placed by its pivot alone, a
    // fraction of the region, which is 0.5, 0.5 of the source unless a pivot says otherwise.
    bool pivotOfRegion = false;
    bool readsBorders = true;
};

constexpr Reader kReaders[] = {
    {"json-hash", "phaser-hash", true, Animations::PhaserConfig},
    {"json-hash", "pixi", true, Animations::FrameNames},
    {"json-array", "phaser-array", true, Animations::PhaserConfig},
    {"phaser3", "phaser-multiatlas", true, Animations::PhaserConfig},
    {"libgdx", "spine", false, Animations::RegionIndex, true},
    {"cocos2d", "cocos2d", false, Animations::None, true, true, false, false},
    {"godot", "godot", false, Animations::PhaserConfig, false, false, false, false},
    {"unity", "unity", true, Animations::None, false, false, true, false},
};

// The points of the sheet the sprite's top-left and top-right corners are drawn from: its top
// edge runs down the region's right edge when turned clockwise, up its left edge when turned
// counter-clockwise.
json expectedCorners(const AtlasFrame& f, const AtlasData& data, const Reader& reader) {
    using Point = std::array<long long, 2>;
    if (!f.rotated) return {{"topLeft", Point{f.x, f.y}}, {"topRight", Point{f.x + f.width, f.y}}};
    // Phaser 3 parses turned frames but does not draw them turned back.
    if (reader.reader.starts_with("phaser")) return nullptr;
    if (data.rotation == RotationDirection::Clockwise) {
        return {{"topLeft", Point{f.x + f.width, f.y}},
                {"topRight", Point{f.x + f.width, f.y + f.height}}};
    }
    return {{"topLeft", Point{f.x, f.y + f.height}}, {"topRight", Point{f.x, f.y}}};
}

// A frame as Unity's importer sees it: the region alone, its pivot moved to where the source's
// pivot lies, rounded as the reader prints it.
json untrimmedWithPivot(const AtlasFrame& f, AtlasPivot pivot) {
    const auto round6 = [](double v) { return std::round(v * 1e6) / 1e6; };
    const double sourceWidth = static_cast<double>(f.trimmed ? f.sourceWidth : f.width);
    const double sourceHeight = static_cast<double>(f.trimmed ? f.sourceHeight : f.height);
    const double offsetX = static_cast<double>(f.trimmed ? f.offsetX : 0);
    const double offsetY = static_cast<double>(f.trimmed ? f.offsetY : 0);
    using Point = std::array<long long, 2>;
    return {{"name", sanitizeUtf8(f.name)},
            {"sheet", f.sheet},
            {"x", f.x},
            {"y", f.y},
            {"w", f.width},
            {"h", f.height},
            {"rotated", false},
            {"trimmed", false},
            {"offsetX", 0},
            {"offsetY", 0},
            {"sourceW", f.width},
            {"sourceH", f.height},
            {"pivot",
             {{"x", round6((pivot.x * sourceWidth - offsetX) / static_cast<double>(f.width))},
              {"y", round6((pivot.y * sourceHeight - offsetY) / static_cast<double>(f.height))}}},
            {"borders", nullptr},
            {"padding", nullptr},
            {"index", nullptr},
            {"corners", {{"topLeft", Point{f.x, f.y}}, {"topRight", Point{f.x + f.width, f.y}}}}};
}

bool hasTurnedFrames(const AtlasData& data) {
    return std::any_of(data.frames.begin(), data.frames.end(),
                       [](const AtlasFrame& f) { return f.rotated; });
}

json insetsJson(const std::optional<AtlasInsets>& insets) {
    if (!insets) return nullptr;
    return {{"left", insets->left},
            {"top", insets->top},
            {"right", insets->right},
            {"bottom", insets->bottom}};
}

// Per-sheet files list the animations whose frames all lie on their sheet; the multi-atlas all.
json expectedAnimations(const AtlasData& data, const Reader& reader) {
    json animations = json::object();
    if (reader.animations == Animations::RegionIndex || reader.animations == Animations::None) {
        return animations;
    }
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        for (const AtlasAnimation& a : data.animations) {
            const bool listed = reader.format == "phaser3" || reader.format == "godot"
                                    ? !a.frames.empty()
                                    : animationOnSheet(a, data, sheet);
            if (!listed) continue;
            json names = json::array();
            for (const std::size_t frame : a.frames) names.push_back(data.frames[frame].name);
            if (reader.animations == Animations::FrameNames) {
                animations[a.name] = names;
            } else {
                animations[a.name] = {{"frames", names},
                                      {"frameRate", a.framesPerSecond},
                                      {"repeat", a.loops ? -1 : 0}};
            }
        }
    }
    return animations;
}

// Under which names (and index) libGDX and Spine list a frame: its own, or once per animation it
// plays in. spine-core reads a missing index as 0.
std::vector<std::pair<std::string, json>> listedNames(const AtlasData& data, std::size_t frame,
                                                      const Reader& reader) {
    const std::string own = sanitizeUtf8(data.frames[frame].name);
    if (reader.animations != Animations::RegionIndex) return {{own, nullptr}};
    std::vector<std::pair<std::string, json>> names;
    for (const AtlasAnimation& a : data.animations) {
        for (std::size_t index = 0; index < a.frames.size(); ++index) {
            if (a.frames[index] == frame) names.push_back({a.name, index});
        }
    }
    if (names.empty()) names.push_back({own, 0});
    return names;
}

// What the reader should find, in the terms read-atlas.mjs prints.
json expectedReading(const AtlasData& data, const Reader& reader) {
    json sheets = json::array();
    for (const AtlasSheet& sheet : data.sheets) {
        json s = {{"image", sheet.imageFileName}, {"w", sheet.width}, {"h", sheet.height}};
        if (reader.readsPremultiplied) s["pma"] = data.premultipliedAlpha;
        sheets.push_back(s);
    }
    json frames = json::array();
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const AtlasFrame& f = data.frames[i];
        const long long ownWidth = f.rotated ? f.height : f.width;
        const long long ownHeight = f.rotated ? f.width : f.height;
        json pivot = nullptr;
        const AtlasPivot* p = pivotOf(f, data);
        if (reader.readsPivot && p) pivot = {{"x", p->x}, {"y", p->y}};
        if (reader.pivotOfRegion) {
            frames.push_back(untrimmedWithPivot(f, p ? *p : AtlasPivot{0.5, 0.5}));
            continue;
        }
        const bool readsPadding = reader.animations == Animations::RegionIndex;
        for (const auto& [name, index] : listedNames(data, i, reader)) {
            frames.push_back(
                {{"name", name},
                 {"sheet", f.sheet},
                 {"x", f.x},
                 {"y", f.y},
                 {"w", f.width},
                 {"h", f.height},
                 {"rotated", f.rotated},
                 {"trimmed", f.trimmed},
                 {"offsetX", f.trimmed ? f.offsetX : 0},
                 {"offsetY", f.trimmed ? f.offsetY : 0},
                 {"sourceW", f.trimmed ? f.sourceWidth : ownWidth},
                 {"sourceH", f.trimmed ? f.sourceHeight : ownHeight},
                 {"pivot", pivot},
                 {"borders", reader.readsBorders ? insetsJson(f.borders) : nullptr},
                 {"padding", readsPadding && f.borders ? insetsJson(f.padding) : nullptr},
                 {"index", index},
                 {"corners", expectedCorners(f, data, reader)}});
        }
    }
    return {
        {"sheets", sheets}, {"frames", frames}, {"animations", expectedAnimations(data, reader)}};
}

// Frames in a stable order: a hash reader lists them as its object's keys come.
json sortedFrames(json reading) {
    std::sort(reading["frames"].begin(), reading["frames"].end(), [](const json& a, const json& b) {
        return std::tie(a["sheet"], a["name"], a["index"]) <
               std::tie(b["sheet"], b["name"], b["index"]);
    });
    return reading;
}

struct ReaderCase {
    test::AtlasCase atlas;
    Reader reader;
};

std::vector<ReaderCase> readerCases() {
    std::vector<ReaderCase> cases;
    for (const test::AtlasCase& atlas : test::atlasCases()) {
        for (const Reader& reader : kReaders) {
            if (!reader.readsTurned && hasTurnedFrames(atlas.data)) continue;
            cases.push_back({test::heldBy(atlas, *findAtlasFormat(reader.format)), reader});
        }
    }
    return cases;
}

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.atlas.name << " read by " << c.reader.reader;
}

class EngineReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(EngineReader, FindsEveryFrameAsWritten) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; the engine readers were not run";
    }
    const ReaderCase& c = GetParam();
    AtlasData data = c.atlas.data;
    const AtlasFormat* format = findAtlasFormat(c.reader.format);
    ASSERT_NE(format, nullptr);
    data.rotation = format->rotation;

    test::TempDir dir;
    std::vector<std::string> pngs;
    for (const AtlasSheet& sheet : data.sheets) pngs.push_back(dir.file(sheet.imageFileName));
    const std::vector<AtlasDataFile> files = atlasDataFiles(std::span(&format, 1), pngs);
    ASSERT_FALSE(writeAtlasDataFiles(data, files));

    std::string command = "node " + shellQuoted((kReadersDir / "read-atlas.mjs").string()) + " " +
                          std::string(c.reader.reader);
    // Godot's reader takes the project, the resources' folder and the sheets it may name.
    if (c.reader.format == "godot") command += " " + shellQuoted(dir.path().string());
    for (const AtlasDataFile& file : files) command += " " + shellQuoted(file.path);
    if (c.reader.format == "godot") {
        for (std::size_t i = 0; i < data.sheets.size(); ++i) {
            const auto width = static_cast<int>(data.sheets[i].width);
            const auto height = static_cast<int>(data.sheets[i].height);
            ASSERT_TRUE(writePngFile(*Image::create(width, height), pngs[i]));
            command += " " + shellQuoted(pngs[i]);
        }
    }
    const std::string errors = dir.file("stderr.txt");
    const std::string output = test::outputOf(command + " 2>" + shellQuoted(errors));
    const json reading = json::parse(output, nullptr, false);
    ASSERT_FALSE(reading.is_discarded()) << "the reader printed no result:\n"
                                         << test::readFileText(errors);

    // Compared as values: the reader's 1 is our 1.0.
    const json found = sortedFrames(reading);
    const json expected = sortedFrames(expectedReading(data, c.reader));
    EXPECT_EQ(found, expected) << "found:\n"
                               << found.dump(1) << "\nexpected:\n"
                               << expected.dump(1);
}

// The readers written for the tests are only worth their passes if they refuse what the engines
// would not read.
TEST(TestReaders, RefuseFilesTheirEnginesWouldNotRead) {
    if (const std::string missing = test::enginesMissing(); !missing.empty()) {
        GTEST_SKIP() << missing << "; the readers were not run";
    }
    const std::string godot =
        "[gd_resource type=\"AtlasTexture\" load_steps=2 format=3]\n\n"
        "[ext_resource type=\"Texture2D\" path=\"res://sheet.png\" id=\"1_sheet\"]\n\n"
        "[resource]\natlas = ExtResource(\"1_sheet\")\nregion = Rect2(0, 0, 4, 4)\n";
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // The SpriteFrames beside the resources' folder, of the one resource there.
    const std::string frames =
        "[gd_resource type=\"SpriteFrames\" load_steps=2 format=3]\n\n"
        "[ext_resource type=\"AtlasTexture\" path=\"res://frames/a.tres\" id=\"1_frame\"]\n\n"
        "[resource]\nanimations = [{\n\"frames\": [{\n\"duration\": 1.0,\n"
        "\"texture\": ExtResource(\"1_frame\")\n}],\n\"loop\": true,\n\"name\": &\"a\",\n"
        "\"speed\": 5.0\n}]\n";
    const std::string tpsheet =
        ":format=40300\n:texture=sheet.png\n:size=8x8\n:pivotpoints=enabled\n\n"
        "a;0;4;4;4; 0.5;0.5; 0;0;0;0\n";
    const std::string plist =
        test::readFileText(fs::path(VORLIM_TEST_DATA_DIR) / "formats/plain/cocos2d/sheet.plist");
    struct Case {
        std::string what;
        std::string reader;
        std::string text;
    };
    const std::vector<Case> cases{
        {"a well-formed resource", "godot", godot},
        {"an unterminated string", "godot", replaced(godot, "1_sheet\")\n", "1_sheet)\n")},
        {"an unknown escape", "godot", replaced(godot, "res://", "res:\\q//")},
        {"load_steps that do not count", "godot", replaced(godot, "load_steps=2", "load_steps=3")},
        {"Godot 3's format", "godot", replaced(godot, "format=3", "format=2")},
        {"another resource type", "godot", replaced(godot, "\"AtlasTexture\"", "\"Texture2D\"")},
        {"an atlas of no resource", "godot",
         replaced(godot, "ExtResource(\"1_sheet\")", "ExtResource(\"2\")")},
        {"a path outside res://", "godot", replaced(godot, "res://", "/")},
        {"a region of three numbers", "godot",
         replaced(godot, "Rect2(0, 0, 4, 4)", "Rect2(0, 0, 4)")},
        {"an unknown property", "godot", godot + "offset = Vector2(1, 1)\n"},
        {"a well-formed animation", "godot-frames", frames},
        {"an animation without its speed", "godot-frames",
         replaced(frames, ",\n\"speed\": 5.0", "")},
        {"a frame of no resource", "godot-frames",
         replaced(frames, "ExtResource(\"1_frame\")", "ExtResource(\"9\")")},
        {"a well-formed sheet", "unity", tpsheet},
        {"a missing field", "unity", replaced(tpsheet, " 0;0;0;0", " 0;0;0")},
        {"a word for a number", "unity", replaced(tpsheet, ";0;4;", ";zero;4;")},
        {"another format", "unity", replaced(tpsheet, "40300", "30302")},
        {"a well-formed list", "cocos2d", plist},
        {"format 2", "cocos2d", replaced(plist, "<integer>3</integer>", "<integer>2</integer>")},
        {"a rectangle of three numbers", "cocos2d",
         replaced(plist, "{{0,0},{16,24}}", "{{0,0},{16}}")},
        {"a frame without its size", "cocos2d",
         replaced(plist, "<key>spriteSize</key>", "<key>size</key>")},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const bool animation = c.reader == "godot-frames";
        const std::string reader = animation ? "godot" : c.reader;
        const std::string file = animation           ? "frames.tres"
                                 : reader == "godot" ? "frames/a.tres"
                                 : reader == "unity" ? "sheet.tpsheet"
                                                     : "sheet.plist";
        fs::create_directories(dir.path() / "frames");
        std::ofstream(dir.path() / file, std::ios::binary) << c.text;
        if (animation) std::ofstream(dir.path() / "frames/a.tres", std::ios::binary) << godot;
        ASSERT_TRUE(writePngFile(*Image::create(8, 8), dir.file("sheet.png")));
        std::string command =
            "node " + shellQuoted((kReadersDir / "read-atlas.mjs").string()) + " " + reader;
        if (reader == "godot") {
            command += " " + shellQuoted(dir.path().string()) + " " +
                       shellQuoted(dir.file("frames")) + " " + shellQuoted(dir.file("sheet.png"));
        } else {
            command += " " + shellQuoted(dir.file(file));
        }
        const json reading = json::parse(test::outputOf(command + " 2>/dev/null"), nullptr, false);
        const bool wellFormed = c.what.starts_with("a well-formed");
        EXPECT_EQ(!reading.is_discarded(), wellFormed) << c.reader << ": " << c.what;
    }
}

std::string readerTestName(const testing::TestParamInfo<ReaderCase>& param) {
    std::string name = param.param.atlas.name + "_";
    for (const char c : param.param.reader.reader) name += c == '-' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineReader, testing::ValuesIn(readerCases()), readerTestName);

}  // namespace
}  // namespace vorlim
