// Every format we write read back to the same frames, and what a reader refuses: files made to
// break it, each refused in one line that names the sprite or the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../export/atlas_cases.h"
#include "base/utf8_text.h"
#include "export/atlas_format.h"
#include "import/atlas_readers.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

// The frames' places, sizes, turns and trims, in a stable order, names as the writers keep them.
std::vector<std::string> regions(const AtlasData& data) {
    std::vector<std::string> out;
    for (const AtlasFrame& f : data.frames) {
        out.push_back(sanitizeUtf8(f.name) + " sheet " + std::to_string(f.sheet) + " at " +
                      std::to_string(f.x) + "," + std::to_string(f.y) + " " +
                      std::to_string(f.width) + "x" + std::to_string(f.height) +
                      (f.rotated ? " turned" : "") + " of " + std::to_string(untrimmedWidth(f)) +
                      "x" + std::to_string(untrimmedHeight(f)) + " from " +
                      std::to_string(f.trimmed ? f.offsetX : 0) + "," +
                      std::to_string(f.trimmed ? f.offsetY : 0));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AtlasReaders, ReadEveryFormatWeWriteBackToTheSameFrames) {
    for (const std::string_view name :
         {"starling", "json-hash", "json-array", "phaser3", "libgdx"}) {
        const AtlasFormat& format = *findAtlasFormat(name);
        for (const test::AtlasCase& atlas : test::atlasCases()) {
            const AtlasData data = test::heldBy(atlas, format).data;
            const bool turned = std::any_of(data.frames.begin(), data.frames.end(),
                                            [](const AtlasFrame& f) { return f.rotated; });
            if (turned && !format.canRotate) continue;
            // XML 1.0 cannot hold control characters; the writer leaves them out.
            if (name == "starling" && atlas.name == "names") continue;
            // libGDX lists an animation's frames under its name, by index: their own names are
            // not in the file.
            if (name == "libgdx" && !data.animations.empty()) continue;
            // Unity's sheet has no trim: a trimmed sprite is its region there.
            const bool trims = std::any_of(data.frames.begin(), data.frames.end(),
                                           [](const AtlasFrame& f) { return f.trimmed; });
            if (name == "unity" && trims) continue;
            SCOPED_TRACE(std::string(name) + ", " + atlas.name);
            AtlasData read;
            const std::size_t files = format.filePerSheet ? data.sheets.size() : 1;
            for (std::size_t sheet = 0; sheet < files; ++sheet) {
                auto parsed = parseAtlasText(format.text(data, sheet),
                                             "sheet" + std::string(format.extension));
                ASSERT_TRUE(std::holds_alternative<AtlasData>(parsed))
                    << std::get<std::string>(parsed);
                AtlasData& part = std::get<AtlasData>(parsed);
                for (AtlasFrame& frame : part.frames) {
                    frame.sheet += read.sheets.size();
                    read.frames.push_back(frame);
                }
                read.sheets.insert(read.sheets.end(), part.sheets.begin(), part.sheets.end());
            }
            EXPECT_EQ(regions(read), regions(data));
            ASSERT_EQ(read.sheets.size(), data.sheets.size());
            for (std::size_t k = 0; k < data.sheets.size(); ++k) {
                EXPECT_EQ(read.sheets[k].imageFileName, data.sheets[k].imageFileName);
                // The TextureAtlas XML does not say its sheet's size.
                if (name == "starling") continue;
                EXPECT_EQ(read.sheets[k].width, data.sheets[k].width);
                EXPECT_EQ(read.sheets[k].height, data.sheets[k].height);
            }
        }
    }
}

struct Hostile {
    std::string name;
    std::string fileName;
    std::string text;
    std::string message;  // a part of it
};

TEST(AtlasReaders, RefuseWhatTheyCannotReadSayingWhere) {
    const std::string huge = "99999999999999999999";
    const std::vector<Hostile> cases{
        {"JSON cut short", "a.json", R"({"frames": {"a": {"frame": {"x": 1)",
         "it is not well-formed JSON"},
        {"a JSON number out of range", "a.json",
         R"({"frames": {"a": {"frame": {"x": 1e300, "y": 0, "w": 1, "h": 1}}}})",
         "the sprite 'a' has x 1e+300, not a whole number of pixels in range"},
        {"a fraction of a pixel", "a.json",
         R"({"frames": {"a": {"frame": {"x": 0.5, "y": 0, "w": 1, "h": 1}}}})",
         "the sprite 'a' has x 0.5"},
        {"a negative size", "a.json",
         R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": -4, "h": 1}}}})",
         "the sprite 'a' has a negative size"},
        {"a trim outside its source", "a.json",
         R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "trimmed": true,
             "spriteSourceSize": {"x": 4, "y": 0, "w": 8, "h": 8}, "sourceSize": {"w": 10, "h": 8}}}})",
         "the sprite 'a' is trimmed to a part that lies outside its source"},
        {"a frame without its region", "a.json", R"({"frames": {"a": {"x": 0}}})",
         "the sprite 'a' has no object frame"},
        {"frames of neither kind", "a.json", R"({"frames": 3})", "neither an object nor a list"},
        {"a listed frame without a name", "a.json", R"({"frames": [{"frame": {}}]})",
         "has no \"filename\""},
        {"textures not a list", "a.json", R"({"textures": {}})", "\"textures\" is not a list"},
        {"XML cut short", "a.xml", "<TextureAtlas imagePath=\"a.png\"><SubTexture name=\"a\"",
         "it is not well-formed XML"},
        {"a SubTexture without its width", "a.xml",
         R"(<TextureAtlas><SubTexture name="a" x="0" y="0" height="2"/></TextureAtlas>)",
         "the sprite 'a' has no width"},
        {"a width that is no number", "a.xml",
         R"(<TextureAtlas><SubTexture name="a" x="0" y="0" width="2px" height="2"/></TextureAtlas>)",
         "the sprite 'a' has width '2px', not a whole number"},
        {"a coordinate too large", "a.xml",
         "<TextureAtlas><SubTexture name=\"a\" x=\"" + huge +
             "\" y=\"0\" width=\"2\" height=\"2\"/></TextureAtlas>",
         "the sprite 'a' has x '" + huge + "'"},
        {"another root element", "a.xml", "<plan/>", "it has no TextureAtlas element"},
        {"a libGDX value before its page", "a.atlas", "size: 4, 4\n",
         "line 1: a value before the first page's name"},
        {"libGDX bounds of three numbers", "a.atlas", "sheet.png\nsize: 8, 8\na\nbounds: 0, 0, 4\n",
         "line 4: 'bounds' has '0, 0, 4'"},
        {"a libGDX size too large", "a.atlas", "sheet.png\nsize: " + huge + ", 4\n",
         "line 2: 'size'"},
        {"no page at all", "a.atlas", "\n\n", "it names no page"},
        {"an unknown kind", "a.bin", "\x01\x02", "it is in no atlas format known"},
        {"a property list of another format", "a.plist",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
         "<integer>1</integer></dict></dict></plist>",
         "it is of format '1', not 2 or 3"},
        {"a property list frame at half a pixel", "a.plist",
         "<plist><dict><key>frames</key><dict><key>a</key><dict><key>textureRect</key>"
         "<string>{{0.5,0},{2,2}}</string><key>spriteSize</key><string>{2,2}</string>"
         "<key>spriteOffset</key><string>{0,0}</string><key>spriteSourceSize</key>"
         "<string>{2,2}</string></dict></dict><key>metadata</key><dict><key>format</key>"
         "<integer>3</integer><key>size</key><string>{4,4}</string></dict></dict></plist>",
         "the sprite 'a' is placed at half a pixel"},
        {"a tpsheet sprite before the size", "a.tpsheet", ":format=40300\na;0;0;1;1\n",
         "line 2: a sprite before the sheet's :size"},
        {"a tpsheet sprite of too few fields", "a.tpsheet", ":size=4x4\na;0;0\n",
         "line 2: a sprite needs a name, x, y, width and height"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseAtlasText(c.text, c.fileName);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_NE(std::get<std::string>(parsed).find(c.message), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

// The file's own entities would expand a few bytes into gigabytes; they are never expanded.
TEST(AtlasReaders, ExpandNoEntityOfTheFilesOwn) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY a \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY " + std::string(1, static_cast<char>('a' + i)) + " \"";
        for (int k = 0; k < 10; ++k)
            text += "&" + std::string(1, static_cast<char>('a' + i - 1)) + ";";
        text += "\">";
    }
    text += "]>\n<TextureAtlas imagePath=\"&j;\"></TextureAtlas>";
    auto parsed = parseAtlasText(text, "a.xml");
    ASSERT_TRUE(std::holds_alternative<AtlasData>(parsed)) << std::get<std::string>(parsed);
    EXPECT_LT(std::get<AtlasData>(parsed).sheets.at(0).imageFileName.size(), 10u);
}

// Godot's resources are read from their folder, a sprite's name from its path below it.
TEST(AtlasReaders, GodotResourcesAreReadFromTheirFolder) {
    test::TempDir dir;
    const auto resource = [](const std::string& region, const std::string& margin) {
        return "[gd_resource type=\"AtlasTexture\" load_steps=2 format=3]\n\n"
               "[ext_resource type=\"Texture2D\" path=\"res://art/sheet.png\" id=\"1_sheet\"]\n\n"
               "[resource]\natlas = ExtResource(\"1_sheet\")\nregion = " +
               region + "\n" + margin;
    };
    std::filesystem::create_directories(dir.path() / "art/sheet/hero");
    test::writeFileText(dir.path() / "project.godot", "");
    test::writeFileText(dir.path() / "art/sheet/hero/walk.tres",
                        resource("Rect2(4, 0, 10, 12)", "margin = Rect2(3, 2, 6, 4)\n"));
    auto read = readAtlasFile(dir.file("art/sheet"));
    ASSERT_TRUE(std::holds_alternative<AtlasData>(read)) << std::get<std::string>(read);
    const AtlasData& data = std::get<AtlasData>(read);
    ASSERT_EQ(data.frames.size(), 1u);
    EXPECT_EQ(data.sheets.at(0).imageFileName, "sheet.png");
    EXPECT_EQ(regions(data),
              (std::vector<std::string>{"hero/walk sheet 0 at 4,0 10x12 of 16x16 from 3,2"}));

    test::writeFileText(dir.path() / "art/sheet/hero/walk.tres",
                        resource("Rect2(0, 0, 1e30, 4)", ""));
    read = readAtlasFile(dir.file("art/sheet"));
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read),
              "the sprite 'hero/walk' has no atlas texture and region");
}

TEST(AtlasReaders, AFrameOutsideItsSheetIsNamed) {
    AtlasData data = test::oneSheet(
        {test::frameAt("in", 0, 0, 0, 64, 64), test::frameAt("out", 0, 60, 10, 8, 8)});
    EXPECT_EQ(frameOutsideSheet(data),
              "the sprite 'out' at 60,10 8x8 lies outside its sheet of 64x64");
    data.frames.pop_back();
    EXPECT_EQ(frameOutsideSheet(data), "");
    data.frames[0].sheet = 3;
    EXPECT_EQ(frameOutsideSheet(data), "the sprite 'in' lies on no sheet");
}

}  // namespace
}  // namespace vorlim
