// Every format read back by the parsers of the engines that read it (Phaser 3, PixiJS,
// spine-core), run under Node from tests/readers: each must find every frame with the region we
// wrote, its rotation, trim, pivot and 9-slice borders, drawn from the corners that turn it back
// upright, and build every animation with its frames in play order.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas_cases.h"
#include "document/utf8_text.h"
#include "export/atlas_data_files.h"
#include "export/atlas_format.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kReadersDir = VORLIM_READERS_DIR;

// How a reader tells a sprite's animations.
enum class Animations {
    FrameNames,    // PixiJS: each name to its frames' names
    PhaserConfig,  // Phaser's animation manager, given the names and the file's settings
    RegionIndex,   // libGDX and Spine: the frames carry the animation's name and an index
};

struct Reader {
    std::string_view format;
    std::string_view reader;  // as tests/readers/read-atlas.mjs names it
    bool readsPivot;
    Animations animations;
};

constexpr Reader kReaders[] = {
    {"json-hash", "phaser-hash", true, Animations::PhaserConfig},
    {"json-hash", "pixi", true, Animations::FrameNames},
    {"json-array", "phaser-array", true, Animations::PhaserConfig},
    {"phaser3", "phaser-multiatlas", true, Animations::PhaserConfig},
    {"libgdx", "spine", false, Animations::RegionIndex},
};

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool haveNode() {
    return std::system("node --version >/dev/null 2>&1") == 0;
}

std::string runAndCapture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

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
    if (reader.animations == Animations::RegionIndex) return animations;
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        for (const AtlasAnimation& a : data.animations) {
            const bool listed =
                reader.format == "phaser3" ? !a.frames.empty() : animationOnSheet(a, data, sheet);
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
        if (reader.reader == "spine") s["pma"] = data.premultipliedAlpha;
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
                 {"borders", insetsJson(f.borders)},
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
        for (const Reader& reader : kReaders) cases.push_back({atlas, reader});
    }
    return cases;
}

void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.atlas.name << " read by " << c.reader.reader;
}

class EngineReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(EngineReader, FindsEveryFrameAsWritten) {
    if (!haveNode()) GTEST_SKIP() << "Node.js is not installed; the engine readers were not run";
    if (!fs::is_directory(kReadersDir / "node_modules")) {
        GTEST_SKIP() << "the engine readers are not installed (npm ci in tests/readers); "
                        "they were not run";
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
    for (const AtlasDataFile& file : files) command += " " + shellQuoted(file.path);
    const std::string errors = dir.file("stderr.txt");
    const std::string output = runAndCapture(command + " 2>" + shellQuoted(errors));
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

std::string readerTestName(const testing::TestParamInfo<ReaderCase>& param) {
    std::string name = param.param.atlas.name + "_";
    for (const char c : param.param.reader.reader) name += c == '-' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineReader, testing::ValuesIn(readerCases()), readerTestName);

}  // namespace
}  // namespace vorlim
