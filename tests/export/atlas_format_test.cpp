#include "export/atlas_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "atlas_cases.h"
#include "export/atlas_data_files.h"
#include "export/atlas_export.h"
#include "export/sheet_compose.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(VORLIM_TEST_DATA_DIR) / "formats";
constexpr std::string_view kVersionMark = "@VERSION@";

// The version in a golden file is a mark, so that a release does not rewrite every file.
std::string withVersionMarked(std::string text) {
    const std::string version = VORLIM_VERSION;
    for (std::size_t at = text.find(version); at != std::string::npos;
         at = text.find(version, at + kVersionMark.size())) {
        text.replace(at, version.size(), kVersionMark);
    }
    return text;
}

std::vector<std::string> sheetPngs(const fs::path& folder, const AtlasData& data) {
    std::vector<std::string> pngs;
    for (const AtlasSheet& sheet : data.sheets)
        pngs.push_back((folder / sheet.imageFileName).string());
    return pngs;
}

// Every file below `folder`, as sorted relative paths: the godot format writes a folder.
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct GoldenCase {
    test::AtlasCase atlas;
    const AtlasFormat* format;
};

std::vector<GoldenCase> goldenCases() {
    std::vector<GoldenCase> cases;
    for (const test::AtlasCase& atlas : test::atlasCases()) {
        for (const AtlasFormat& format : atlasFormats()) {
            if (atlas.data.pivot && !format.canPivot) continue;
            cases.push_back({test::heldBy(atlas, format), &format});
        }
    }
    return cases;
}

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.atlas.name << " as " << c.format->name;
}

class FormatGolden : public testing::TestWithParam<GoldenCase> {};

// Set VORLIM_UPDATE_GOLDEN=1 to write the expected files anew after a deliberate change.
TEST_P(FormatGolden, WritesTheExpectedFiles) {
    const GoldenCase& c = GetParam();
    test::TempDir dir;
    const std::vector<std::string> pngs = sheetPngs(dir.path(), c.atlas.data);
    const AtlasFormat* formats[] = {c.format};
    const std::vector<AtlasDataFile> files = atlasDataFiles(formats, pngs);
    ASSERT_FALSE(writeAtlasDataFiles(c.atlas.data, files));

    const fs::path golden = kGoldenDir / c.atlas.name / std::string(c.format->name);
    if (std::getenv("VORLIM_UPDATE_GOLDEN")) {
        fs::remove_all(golden);
        for (const std::string& name : filesBelow(dir.path())) {
            fs::create_directories((golden / name).parent_path());
            std::ofstream(golden / name, std::ios::binary)
                << withVersionMarked(test::readFileText(dir.path() / name));
        }
    }
    const std::vector<std::string> expectedNames = filesBelow(golden);
    ASSERT_EQ(filesBelow(dir.path()), expectedNames) << "in " << golden;
    for (const std::string& name : expectedNames) {
        EXPECT_EQ(withVersionMarked(test::readFileText(dir.path() / name)),
                  test::readFileText(golden / name))
            << name;
    }
}

std::string goldenTestName(const testing::TestParamInfo<GoldenCase>& param) {
    std::string name = param.param.atlas.name + "_";
    for (const char c : param.param.format->name) name += c == '-' ? '_' : c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatGolden, testing::ValuesIn(goldenCases()), goldenTestName);

SpriteElement sprite(std::string name, float x, float y, float width, float height) {
    SpriteElement e;
    e.tag = 1;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    return e;
}

TEST(AtlasFormats, TheDefaultIsTheTextureAtlasXmlByteForByte) {
    const ElementList elements{
        sprite("idle", 0, 0, 64, 96), sprite("Tom & Jerry's", 10.9f, -3.7f, 20.6f, -0.5f),
        sprite("huge", 3e10f, -3e10f, 1e20f, 0.999f), sprite("bad\xFF\x01", 1, 2, 3, 4)};
    const std::string png = "D:\\out\\hero & co.png";
    const AtlasFormat& starling = atlasFormats().front();
    EXPECT_EQ(starling.name, "starling");
    EXPECT_EQ(starling.text(atlasDataOf(elements, png, 1024, 1024), 0),
              textureAtlasXml(elements, png));
}

TEST(AtlasFormats, LayoutAtlasIsOneSheetOfTheCanvasWithCoordinatesCutTowardZero) {
    const AtlasData data =
        atlasDataOf({sprite("a", 10.9f, -3.7f, 20.6f, 5.2f)}, "out/sheet.png", 2048, 2048);
    ASSERT_EQ(data.sheets.size(), 1u);
    EXPECT_EQ(data.sheets[0].imageFileName, "sheet.png");
    EXPECT_EQ(data.sheets[0].width, 2048);
    ASSERT_EQ(data.frames.size(), 1u);
    const AtlasFrame& f = data.frames[0];
    EXPECT_EQ(std::tuple(f.x, f.y, f.width, f.height, f.rotated, f.trimmed),
              std::tuple(10, -3, 20, 5, false, false));
}

// Where the sprite's own top-left and top-right pixels land in the sheet is what each format's
// readers undo: Phaser and PixiJS map the sprite's top edge to the region's right edge (turned
// clockwise), libGDX and Spine to its left edge, read upwards (turned counter-clockwise).
TEST(AtlasFormats, TurnedSpritesLieTheWayEachFormatsReadersTurnThemBack) {
    Image source = *Image::create(3, 2);
    const Rgba8 topLeft{255, 0, 0, 255};
    const Rgba8 topRight{0, 255, 0, 255};
    source.setPixel(0, 0, topLeft);
    source.setPixel(2, 0, topRight);
    struct Case {
        std::string_view format;
        int topLeftX, topLeftY, topRightX, topRightY;  // in the 2 x 3 region
    };
    for (const Case& c : {Case{"json-hash", 1, 0, 1, 2}, Case{"libgdx", 0, 2, 0, 0}}) {
        AtlasData data = test::oneSheet({test::rotated(test::frameAt("s", 0, 0, 0, 2, 3))});
        data.sheets[0] = {"sheet.png", 2, 3};
        data.rotation = findAtlasFormat(c.format)->rotation;
        const std::optional<Image> sheet = composeSheet(data, 0, {&source}, 0);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->pixel(c.topLeftX, c.topLeftY), topLeft) << c.format;
        EXPECT_EQ(sheet->pixel(c.topRightX, c.topRightY), topRight) << c.format;
    }
}

TEST(AtlasFormats, JsonHashKeepsTheFirstFrameOfARepeatedName) {
    const AtlasData data =
        test::oneSheet({test::frameAt("dup", 0, 1, 2, 3, 4), test::frameAt("other", 0, 0, 0, 1, 1),
                        test::frameAt("dup", 0, 9, 9, 9, 9)});
    const auto json = nlohmann::json::parse(jsonHashText(data, 0));
    ASSERT_EQ(json["frames"].size(), 2u);
    EXPECT_EQ(json["frames"]["dup"]["frame"],
              nlohmann::json::parse(R"({"x":1,"y":2,"w":3,"h":4})"));
    // The array formats list every frame, as the XML does.
    EXPECT_EQ(nlohmann::json::parse(jsonArrayText(data, 0))["frames"].size(), 3u);
}

// A trim that cut into a sprite's corners leaves nothing of them to keep: never a negative size.
TEST(AtlasFormats, BordersInsideARegionTrimmedIntoThemAreZeroNotNegative) {
    AtlasFrame frame = test::trimmed(test::frameAt("s", 0, 0, 0, 10, 10), 4, 0, 16, 12);
    const AtlasInsets inside = insetsInRegion(frame, {3, 1, 6, 1});
    EXPECT_EQ(inside, (AtlasInsets{0, 1, 4, 0}));
}

// An animation's frames are looked up by its name, so a second animation of that name is left out
// rather than mixed into the first.
TEST(AtlasFormats, ANameGivenToTwoAnimationsKeepsTheFirst) {
    AtlasData data =
        test::oneSheet({test::frameAt("a", 0, 0, 0, 4, 4), test::frameAt("b", 0, 4, 0, 4, 4),
                        test::frameAt("c", 0, 8, 0, 4, 4)});
    data.animations = {{"run", {0, 1}, 12, true}, {"run", {2}, 5, false}};
    const auto json = nlohmann::json::parse(jsonHashText(data, 0));
    EXPECT_EQ(json["animations"], nlohmann::json::parse(R"({"run":["a","b"]})"));
    EXPECT_EQ(json["meta"]["animations"]["run"]["frameRate"], 12);
    const std::string atlas = libgdxText(data, 0);
    EXPECT_NE(atlas.find("c\nbounds: 8, 0, 4, 4\n"), std::string::npos) << atlas;
    EXPECT_EQ(atlas.find("index: 2"), std::string::npos) << atlas;
    EXPECT_EQ(atlas.find("run\nbounds: 8"), std::string::npos) << atlas;
}

TEST(AtlasFormats, LibgdxRefusesNamesItsReadersWouldCutOrTakeForAField) {
    struct Case {
        std::string_view name;
        bool holds;
    };
    for (const Case& c :
         {Case{"hero/walk_01", true}, Case{"say \"hi\" \\ \xE6\xBC\xA2", true}, Case{"a\tb", true},
          Case{"", false}, Case{" lead", false}, Case{"trail\t", false}, Case{"key: value", false},
          Case{"two\nlines", false}, Case{"cr\rhere", false},
          // Unicode's blanks, which the JavaScript and Java readers trim as well.
          Case{"\u00A0", false}, Case{"\u3000ui", false}, Case{"end\u2003", false},
          Case{"bom\uFEFF", false}, Case{"\u2029para", false}, Case{"\x7F", true},
          Case{"mid\u00A0dle", true}, Case{"\u00E9t\u00E9", true}, Case{"\xFF", true}}) {
        EXPECT_EQ(libgdxHoldsName(c.name), c.holds) << c.name;
    }
}

TEST(AtlasFormats, NewFormatsRefuseNamesTheirEnginesCannotLookUp) {
    struct Case {
        std::string_view format;
        std::string_view name;
        bool holds;
    };
    for (const Case& c : {
             Case{"cocos2d", "say \"hi\" <&> \t\xE6\xBC\xA2", true},
             Case{"cocos2d", "bell\x07", false},
             Case{"godot", "hero/walk_01", true},
             Case{"godot",
                  "\xC3\xBCn\xC3\xAF c\xC3\xB6"
                  "d\xC3\xA9",
                  true},
             Case{"godot", "../outside", false},
             Case{"godot", "hero/./walk", false},
             Case{"godot", "/absolute", false},
             Case{"godot", "folder/", false},
             Case{"godot", "say \"hi\"", false},
             Case{"godot", "back\\slash", false},
             Case{"godot", "100%", false},
             Case{"godot", " lead", false},
             Case{"godot", "tab\there", false},
             Case{"unity", "a;b:c#d%e", true},
             Case{"unity", "two\nlines", false},
             Case{"unity", "trail ", false},
             Case{"unity", "\xC2\xA0no-break space first", false},
             Case{"unity", "ideographic space last\xE3\x80\x80", false},
             Case{"unity",
                  "inner\xE2\x80\x83"
                  "em space",
                  true},
             Case{"libgdx", "\xC2\xA0no-break space first", false},
             Case{"css", "hero/walk_01", true},
             Case{"css", "1st", true},
             Case{"css", "two words", false},
             Case{"css", "", false},
         }) {
        const AtlasFormat* format = findAtlasFormat(c.format);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->holdsName(c.name), c.holds) << c.format << ": " << c.name;
    }
}

// The writers never trust that names were checked: none leads out of the folder.
TEST(AtlasFormats, GodotWritesNoFileOutsideItsFolder) {
    const AtlasData data = test::oneSheet(
        {test::frameAt("../up", 0, 0, 0, 1, 1), test::frameAt("in/side", 0, 1, 0, 1, 1)});
    std::vector<std::string> suffixes;
    for (const AtlasFilePart& part : godotFiles(data)) suffixes.push_back(part.suffix);
    EXPECT_EQ(suffixes, std::vector<std::string>{"/in/side.tres"});
}

TEST(AtlasFormats, Cocos2dListsASharedRegionOnceWithItsOtherNamesAsAliases) {
    AtlasData data =
        test::oneSheet({test::frameAt("coin", 0, 0, 0, 8, 8), test::frameAt("coin", 0, 8, 0, 8, 8),
                        test::frameAt("coin_copy", 0, 0, 0, 8, 8)});
    data.frames[2].aliasOf = 0;
    const std::string text = cocos2dText(data, 0);
    EXPECT_EQ(text.find("<key>coin</key>"), text.rfind("<key>coin</key>")) << text;
    EXPECT_NE(
        text.find("<key>aliases</key>\n\t\t\t\t<array>\n\t\t\t\t\t<string>coin_copy</string>"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("<key>coin_copy</key>"), std::string::npos) << text;
}

TEST(AtlasDataFiles, AFormatOfSeveralFilesIsNamedWhenOneOfThemCannotBeWritten) {
    test::TempDir dir;
    AtlasData data = test::oneSheet(
        {test::frameAt("hero/walk", 0, 0, 0, 4, 4), test::frameAt("coin", 0, 4, 0, 4, 4)});
    const std::vector<std::string> pngs{dir.file("sheet.png")};
    const std::vector<const AtlasFormat*> formats{findAtlasFormat("css"), findAtlasFormat("godot")};
    // A file where the resources' folder would go.
    std::ofstream(dir.path() / "sheet") << "in the way";
    EXPECT_EQ(writeAtlasDataFiles(data, atlasDataFiles(formats, pngs)),
              std::optional<std::size_t>(1));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"sheet"});
    // The sheet beside them is none of them, though its name begins like theirs.
    EXPECT_EQ(failedDataFile(data, atlasDataFiles(formats, pngs), {dir.file("sheet.png")}),
              std::nullopt);

    fs::remove(dir.path() / "sheet");
    EXPECT_EQ(writeAtlasDataFiles(data, atlasDataFiles(formats, pngs)), std::nullopt);
    EXPECT_EQ(filesBelow(dir.path()),
              (std::vector<std::string>{"sheet.css", "sheet.html", "sheet/coin.tres",
                                        "sheet/hero/walk.tres"}));
}

TEST(AtlasDataFiles, EachBesideItsSheetOrOneForAllSheets) {
    const std::vector<std::string> pngs{"out/Sheet.PNG", "out/Sheet-1.png"};
    std::vector<const AtlasFormat*> formats;
    for (const std::string_view name : {"starling", "json-hash", "phaser3", "libgdx"}) {
        formats.push_back(findAtlasFormat(name));
    }
    std::vector<std::string> paths;
    for (const AtlasDataFile& file : atlasDataFiles(formats, pngs)) {
        paths.push_back(file.path + "@" + std::to_string(file.sheet));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"out/Sheet.xml@0", "out/Sheet-1.xml@1",
                                               "out/Sheet.json@0", "out/Sheet-1.json@1",
                                               "out/Sheet.json@0", "out/Sheet.atlas@0"}));
    const auto shared = firstSharedPath(atlasDataFiles(formats, pngs));
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, (std::pair<std::size_t, std::size_t>(2, 4)));
    EXPECT_EQ(findAtlasFormat("json"), nullptr);
}

TEST(AtlasDataFiles, OneFileThatCannotBeWrittenKeepsTheOthersFromBeingWritten) {
    test::TempDir dir;
    const AtlasData data = test::atlasCases().front().data;
    const std::vector<std::string> pngs{dir.file("sheet.png")};
    const std::vector<std::string> missing{dir.file("no/such/folder/sheet.png")};
    std::vector<AtlasDataFile> files = atlasDataFiles(std::vector{findAtlasFormat("libgdx")}, pngs);
    const std::vector<AtlasDataFile> unwritable =
        atlasDataFiles(std::vector{findAtlasFormat("json-hash")}, missing);
    files.push_back(unwritable.front());
    EXPECT_EQ(writeAtlasDataFiles(data, files), std::optional<std::size_t>(1));
    EXPECT_TRUE(dir.entries().empty()) << "the data files are replaced as one set";
}

}  // namespace
}  // namespace vorlim
