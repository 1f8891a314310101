#include "export/atlas_starling_xml.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "export/atlas_export.h"
#include "support/test_files.h"
#include "support/xmllint.h"

namespace vorlim {
namespace {

AtlasFrame plainFrame(std::string name, long long x, long long y, long long w, long long h,
                      std::size_t sheet = 0) {
    AtlasFrame f;
    f.name = std::move(name);
    f.sheet = sheet;
    f.x = x;
    f.y = y;
    f.width = w;
    f.height = h;
    f.sourceWidth = w;
    f.sourceHeight = h;
    return f;
}

TEST(StarlingXml, PlainFramesAreTheEditorsXmlByteForByte) {
    ElementList elements(3);
    const auto set = [&](std::size_t i, std::string name, float x, float y, float w, float h) {
        elements[i].name = std::move(name);
        elements[i].x = x;
        elements[i].y = y;
        elements[i].width = w;
        elements[i].height = h;
    };
    set(0, "idle", 0, 0, 64, 96);
    set(1, "run & jump's <\"x\">", 64, 0, 64, 80);
    set(2, "caf\xC3\xA9\ttab", 0, 96, 1, 1);

    AtlasData data;
    data.sheets.push_back({"a&b.png", 256, 256});
    for (const SpriteElement& e : elements) {
        data.frames.push_back(plainFrame(e.name, atlasCoordinate(e.x), atlasCoordinate(e.y),
                                         atlasCoordinate(e.width), atlasCoordinate(e.height)));
    }
    EXPECT_EQ(starlingXml(data, 0), textureAtlasXml(elements, "out/a&b.png"));
}

TEST(StarlingXml, ListsOnlyTheFramesOfTheAskedSheet) {
    AtlasData data;
    data.sheets = {{"s.png", 64, 64}, {"s-1.png", 32, 32}};
    data.frames = {plainFrame("a", 0, 0, 8, 8, 0), plainFrame("b", 0, 0, 4, 4, 1),
                   plainFrame("c", 8, 0, 8, 8, 0)};
    EXPECT_EQ(starlingXml(data, 1),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TextureAtlas imagePath=\"s-1.png\">\r\n"
              "  <SubTexture name=\"b\" x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>\r\n"
              "</TextureAtlas>\r\n");
}

TEST(StarlingXml, TrimmedAndRotatedFramesReadBackByAnXmlParser) {
    if (!test::Xmllint::available()) GTEST_SKIP() << "xmllint is not installed";
    AtlasData data;
    data.sheets.push_back({"hero.png", 128, 128});
    // A 30 x 20 sprite cut to 10 x 6 at (4, 7) of its source, then turned: 6 wide, 10 high.
    AtlasFrame turned = plainFrame("walk/0001", 40, 2, 6, 10);
    turned.rotated = true;
    turned.trimmed = true;
    turned.offsetX = 4;
    turned.offsetY = 7;
    turned.sourceWidth = 30;
    turned.sourceHeight = 20;
    AtlasFrame cut = plainFrame("idle", 0, 0, 16, 12);
    cut.trimmed = true;
    cut.offsetX = 1;
    cut.offsetY = 0;
    cut.sourceWidth = 18;
    cut.sourceHeight = 12;
    data.frames = {turned, cut, plainFrame("plain", 20, 20, 5, 5)};

    const std::string xml = starlingXml(data, 0);
    EXPECT_NE(xml.find("<SubTexture name=\"walk/0001\" x=\"40\" y=\"2\" width=\"6\" "
                       "height=\"10\" rotated=\"true\" frameX=\"-4\" frameY=\"-7\" "
                       "frameWidth=\"30\" frameHeight=\"20\"/>\r\n"),
              std::string::npos)
        << xml;

    test::TempDir dir;
    const std::string path = dir.file("hero.xml");
    std::ofstream(path, std::ios::binary) << xml;
    test::Xmllint lint;
    bool ok = false;
    const auto attributes = [&](int i) {
        const std::string at = "/TextureAtlas/SubTexture[" + std::to_string(i) + "]/@";
        return lint.xpath(path,
                          "concat(" + at + "name,'|'," + at + "x,'|'," + at + "y,'|'," + at +
                              "width,'|'," + at + "height,'|'," + at + "rotated,'|'," + at +
                              "frameX,'|'," + at + "frameY,'|'," + at + "frameWidth,'|'," + at +
                              "frameHeight)",
                          ok);
    };
    EXPECT_EQ(attributes(1), "walk/0001|40|2|6|10|true|-4|-7|30|20");
    EXPECT_TRUE(ok);
    EXPECT_EQ(attributes(2), "idle|0|0|16|12||-1|0|18|12");
    EXPECT_EQ(attributes(3), "plain|20|20|5|5|||||");
    EXPECT_EQ(lint.xpath(path, "count(//SubTexture)", ok), "3");
}

}  // namespace
}  // namespace vorlim
