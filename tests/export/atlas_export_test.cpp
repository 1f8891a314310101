#include "export/atlas_export.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_ops.h"
#include "image/png/png_writer.h"
#include "io/file_write_faults.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

SpriteElement sprite(std::string name, float x, float y, float width, float height,
                     std::string sourcePath = {}) {
    SpriteElement e;
    e.tag = 1;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.sourcePath = std::move(sourcePath);
    return e;
}

// ---- XML text -------------------------------------------------------------------------------

TEST(TextureAtlasXml, TwoSpriteExampleByteForByte) {
    const ElementList elements{sprite("idle", 0, 0, 64, 96), sprite("run & jump", 64, 0, 64, 80)};
    EXPECT_EQ(textureAtlasXml(elements, "D:\\out\\hero.png"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TextureAtlas imagePath=\"hero.png\">\r\n"
              "  <SubTexture name=\"idle\" x=\"0\" y=\"0\" width=\"64\" height=\"96\"/>\r\n"
              "  <SubTexture name=\"run &amp; jump\" x=\"64\" y=\"0\" width=\"64\" "
              "height=\"80\"/>\r\n"
              "</TextureAtlas>\r\n");
}

TEST(TextureAtlasXml, NumbersAreCutTowardZero) {
    const ElementList elements{sprite("a", 10.9f, -3.7f, 20.6f, -0.5f)};
    EXPECT_EQ(textureAtlasXml(elements, "out/sheet.png"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TextureAtlas imagePath=\"sheet.png\">\r\n"
              "  <SubTexture name=\"a\" x=\"10\" y=\"-3\" width=\"20\" height=\"0\"/>\r\n"
              "</TextureAtlas>\r\n");
}

TEST(TextureAtlasXml, EmptyNonAsciiAndEscapedNamesAndImagePath) {
    const ElementList elements{sprite("", 1, 2, 3, 4),
                               sprite("h\xC3\xA9ros \xE6\x97\xA5", 0, 0, 1, 1)};
    EXPECT_EQ(textureAtlasXml(elements, "/tmp/a&b's.png"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TextureAtlas imagePath=\"a&amp;b&apos;s.png\">\r\n"
              "  <SubTexture name=\"\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\r\n"
              "  <SubTexture name=\"h\xC3\xA9ros \xE6\x97\xA5\" x=\"0\" y=\"0\" width=\"1\" "
              "height=\"1\"/>\r\n"
              "</TextureAtlas>\r\n");
}

TEST(TextureAtlasXml, NoSpritesGivesJustTheFrame) {
    EXPECT_EQ(textureAtlasXml({}, "s.png"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TextureAtlas imagePath=\"s.png\">\r\n"
              "</TextureAtlas>\r\n");
}

TEST(AtlasCoordinate, NonFiniteAndHugeValuesStayInThe32BitRange) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(atlasCoordinate(std::nanf("")), 0);
    EXPECT_EQ(atlasCoordinate(inf), 2147483647);
    EXPECT_EQ(atlasCoordinate(-inf), -2147483648LL);
    EXPECT_EQ(atlasCoordinate(1e20f), 2147483647);
    EXPECT_EQ(atlasCoordinate(-1e20f), -2147483648LL);
    EXPECT_EQ(atlasCoordinate(16777216.0f), 16777216);
    EXPECT_EQ(atlasCoordinate(-0.9f), 0);
}

struct EscapeCase {
    const char* label;
    std::string input;
    std::string expected;
};

class XmlEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(XmlEscape, Escapes) {
    EXPECT_EQ(xmlEscape(GetParam().input), GetParam().expected);
}

const std::string kFffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscape,
    testing::Values(EscapeCase{"TomAndJerry", "Tom & Jerry's", "Tom &amp; Jerry&apos;s"},
                    EscapeCase{"EntityEscapedAgain", "&amp;", "&amp;amp;"},
                    EscapeCase{"AllFive", "<a href=\"x\">&'",
                               "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
                    EscapeCase{"TabLfCr", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
                    EscapeCase{"ForbiddenControls",
                               std::string("a\x01"
                                           "b\x1F"
                                           "c\0d",
                                           7),
                               "a" + kFffd + "b" + kFffd + "c" + kFffd + "d"},
                    EscapeCase{"DeleteAndC1Allowed", "\x7F\xC2\x85", "\x7F\xC2\x85"},
                    EscapeCase{"NonAsciiUnchanged", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
                               "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
                    EscapeCase{"NonCharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},
                    EscapeCase{"StrayBytes",
                               "a\xFF"
                               "b\x80",
                               "a" + kFffd + "b" + kFffd},
                    EscapeCase{"TruncatedSequence", "\xE6\x97", kFffd},
                    EscapeCase{"TruncatedBeforeAscii", "\xE6\x97<", kFffd + "&lt;"},
                    EscapeCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                    EscapeCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                    EscapeCase{"BeyondUnicode", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                    EscapeCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<EscapeCase>& param) { return param.param.label; });

// ---- file names -----------------------------------------------------------------------------

struct PathCase {
    std::string chosen, png, xml;
};

class ExportPathsFor : public testing::TestWithParam<PathCase> {};

TEST_P(ExportPathsFor, FollowsTheExtensionRule) {
    const ExportPaths paths = exportPathsFor(GetParam().chosen);
    EXPECT_EQ(paths.png, GetParam().png);
    EXPECT_EQ(paths.xml, GetParam().xml);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPathsFor,
    testing::Values(PathCase{"D:\\out\\sheet", "D:\\out\\sheet.png", "D:\\out\\sheet.xml"},
                    PathCase{"D:\\out\\sheet.png", "D:\\out\\sheet.png", "D:\\out\\sheet.xml"},
                    PathCase{"D:\\out\\Sheet.PNG", "D:\\out\\Sheet.PNG", "D:\\out\\Sheet.xml"},
                    PathCase{"D:\\out\\sheet.jpg", "D:\\out\\sheet.jpg.png",
                             "D:\\out\\sheet.jpg.xml"},
                    PathCase{"D:\\out\\my sheet", "D:\\out\\my sheet.png", "D:\\out\\my sheet.xml"},
                    PathCase{"out/sheet.pNg", "out/sheet.pNg", "out/sheet.xml"},
                    PathCase{"sheet", "sheet.png", "sheet.xml"},
                    PathCase{"out/.png", "out/.png.png", "out/.png.xml"},
                    PathCase{"out/a.png b", "out/a.png b.png", "out/a.png b.xml"},
                    PathCase{"out.png/sheet", "out.png/sheet.png", "out.png/sheet.xml"},
                    PathCase{"a.b\\sheet.pngx", "a.b\\sheet.pngx.png", "a.b\\sheet.pngx.xml"}));

// ---- exported files -------------------------------------------------------------------------

using test::readFileText;
using test::TempDir;
using test::writeFileText;

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// What the file says about itself below libpng's transformations.
struct PngLayout {
    std::uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
    unsigned zlibCmf = 0, zlibFlg = 0;
    bool everyFilterNone = false;
};

PngLayout inspectPngChunks(const std::string& bytes) {
    PngLayout layout;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian32(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        const std::string data = bytes.substr(at + 8, length);
        if (type == "IHDR") {
            layout.width = bigEndian32(data, 0);
            layout.height = bigEndian32(data, 4);
            layout.bitDepth = static_cast<unsigned char>(data[8]);
            layout.colourType = static_cast<unsigned char>(data[9]);
            layout.interlace = static_cast<unsigned char>(data[12]);
        } else if (type == "IDAT") {
            idat += data;
        }
        at += 12 + length;
    }
    if (idat.size() < 2) return layout;
    layout.zlibCmf = static_cast<unsigned char>(idat[0]);
    layout.zlibFlg = static_cast<unsigned char>(idat[1]);
    const std::size_t stride = 1 + std::size_t{layout.width} * 4;
    std::vector<unsigned char> raw(stride * layout.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size()) {
        return layout;
    }
    layout.everyFilterNone = true;
    for (std::size_t row = 0; row < layout.height; ++row) {
        if (raw[row * stride] != 0) layout.everyFilterNone = false;
    }
    return layout;
}

// The pixels as libpng hands them over.
std::optional<Image> readPngWithLibpng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    auto result = Image::create(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!result || !png_image_finish_read(&image, nullptr, result->pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

constexpr Rgba8 kClear{0, 0, 0, 0};

class ExportAtlasTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        doc.canvasWidth = doc.canvasHeight = 512;
    }

    // Writes a PNG fixture from rows of pixels and returns its path.
    std::string writeImage(const std::string& name, int width, int height,
                           const std::vector<Rgba8>& pixels) {
        auto image = Image::create(width, height);
        EXPECT_TRUE(image);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) image->setPixel(x, y, pixels[y * width + x]);
        }
        const std::string path = dir.file(name);
        EXPECT_TRUE(writePngFile(*image, path));
        return path;
    }

    std::string solidImage(const std::string& name, int width, int height, Rgba8 colour) {
        return writeImage(name, width, height,
                          std::vector<Rgba8>(static_cast<std::size_t>(width * height), colour));
    }

    Image exportAndRead() {
        EXPECT_EQ(exportAtlas(doc, paths), ExportResult::Success);
        auto image = readPngWithLibpng(paths.png);
        EXPECT_TRUE(image);
        return image ? *image : Image{};
    }

    // Every pixel outside `keep` is (0, 0, 0, 0).
    static void expectClearOutside(const Image& image, const PixelRect& keep) {
        int stray = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const bool inside =
                    x >= keep.left && x < keep.right() && y >= keep.top && y < keep.bottom();
                if (!inside && !(image.pixel(x, y) == kClear)) ++stray;
            }
        }
        EXPECT_EQ(stray, 0);
    }

    TempDir dir;
    Document doc;
    ExportPaths paths = exportPathsFor(dir.file("sheet"));
};

TEST_F(ExportAtlasTest, PngIsCanvasSizedRgba8FilterNoneAtMaximumCompression) {
    doc.canvasWidth = doc.canvasHeight = 1024;
    doc.elements.push_back(sprite("s", 3, 4, 2, 2, solidImage("s.png", 2, 2, {9, 8, 7, 255})));
    ASSERT_EQ(exportAtlas(doc, paths), ExportResult::Success);

    const std::string bytes = readFileText(paths.png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8), 0);
    const PngLayout layout = inspectPngChunks(bytes);
    EXPECT_EQ(layout.width, 1024u);
    EXPECT_EQ(layout.height, 1024u);
    EXPECT_EQ(layout.bitDepth, 8);
    EXPECT_EQ(layout.colourType, PNG_COLOR_TYPE_RGBA);
    EXPECT_EQ(layout.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(layout.zlibCmf & 0x0F, 8u) << "deflate";
    EXPECT_EQ(layout.zlibFlg >> 6, 3u) << "the zlib header's level field says maximum compression";
    EXPECT_TRUE(layout.everyFilterNone);

    const auto image = readPngWithLibpng(paths.png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1024);
    EXPECT_EQ(image->height, 1024);
    EXPECT_EQ(image->pixel(3, 4), (Rgba8{9, 8, 7, 255}));
    expectClearOutside(*image, {3, 4, 2, 2});
    EXPECT_EQ(readFileText(paths.xml), textureAtlasXml(doc.elements, paths.png));
}

TEST_F(ExportAtlasTest, NaturalSizeSpriteIsCopiedExactlyAndItsClearPixelsStayZero) {
    const std::vector<Rgba8> pixels{{255, 0, 0, 255}, {10, 20, 30, 0},  {1, 2, 3, 4},
                                    {0, 255, 0, 128}, {90, 80, 70, 60}, {200, 201, 202, 0}};
    doc.elements.push_back(sprite("s", 5, 7, 3, 2, writeImage("s.png", 3, 2, pixels)));
    const Image image = exportAndRead();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Rgba8 source = pixels[y * 3 + x];
            EXPECT_EQ(image.pixel(5 + x, 7 + y), source.a == 0 ? kClear : source) << x << "," << y;
        }
    }
    expectClearOutside(image, {5, 7, 3, 2});
}

TEST_F(ExportAtlasTest, PositionsRoundHalvesToEven) {
    const std::string dot = solidImage("dot.png", 1, 1, {50, 60, 70, 255});
    doc.elements.push_back(sprite("a", 2.5f, 3.5f, 1, 1, dot));    // drawn at 2, 4
    doc.elements.push_back(sprite("b", 10.6f, 20.4f, 1, 1, dot));  // drawn at 11, 20
    const Image image = exportAndRead();
    EXPECT_EQ(image.pixel(2, 4), (Rgba8{50, 60, 70, 255}));
    EXPECT_EQ(image.pixel(11, 20), (Rgba8{50, 60, 70, 255}));
    EXPECT_EQ(image.pixel(3, 4), kClear);
    EXPECT_EQ(image.pixel(10, 20), kClear);
}

TEST_F(ExportAtlasTest, LaterHalfTransparentSpriteBlendsOverEarlierOne) {
    doc.elements.push_back(
        sprite("under", 0, 0, 2, 2, solidImage("u.png", 2, 2, {200, 100, 50, 128})));
    doc.elements.push_back(
        sprite("over", 1, 1, 2, 2, solidImage("o.png", 2, 2, {10, 20, 250, 128})));
    const Image image = exportAndRead();
    EXPECT_EQ(image.pixel(0, 0), (Rgba8{200, 100, 50, 128}));
    EXPECT_EQ(image.pixel(2, 2), (Rgba8{10, 20, 250, 128}));
    // o = 255*128 + 127*128 = 48896; R = (255*128*10 + 127*128*200) / o = 73, G 46, B 183;
    // alpha = o / 255 = 191.
    EXPECT_EQ(image.pixel(1, 1), (Rgba8{73, 46, 183, 191}));
}

TEST_F(ExportAtlasTest, SpriteIsCutAtTheLeftAndTopEdgesAndListedWithNegativePosition) {
    std::vector<Rgba8> pixels;
    for (int i = 0; i < 16; ++i) pixels.push_back({static_cast<std::uint8_t>(i * 10), 7, 9, 255});
    doc.elements.push_back(sprite("edge", -2, -1, 4, 4, writeImage("e.png", 4, 4, pixels)));
    const Image image = exportAndRead();
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(image.pixel(x, y), pixels[(y + 1) * 4 + x + 2]);
    }
    expectClearOutside(image, {0, 0, 2, 3});
    EXPECT_NE(
        readFileText(paths.xml).find("name=\"edge\" x=\"-2\" y=\"-1\" width=\"4\" height=\"4\""),
        std::string::npos);
}

TEST_F(ExportAtlasTest, ScaledSpriteCoversItsRoundedRectangle) {
    // x 10.6 and width 20.6 draw columns 11 to 31; the XML says x="10" width="20".
    doc.elements.push_back(
        sprite("wide", 10.6f, 0, 20.6f, 5, solidImage("w.png", 5, 5, {0, 0, 200, 255})));
    const Image image = exportAndRead();
    for (int x = 11; x <= 31; ++x) {
        const Rgba8 p = image.pixel(x, 2);
        EXPECT_EQ(p.a, 255) << x;
        EXPECT_NEAR(p.b, 200, 1) << x;
    }
    expectClearOutside(image, {11, 0, 21, 5});
    EXPECT_NE(readFileText(paths.xml).find("x=\"10\" y=\"0\" width=\"20\" height=\"5\""),
              std::string::npos);
}

TEST_F(ExportAtlasTest, SpriteOfRoundedZeroSizeIsListedButNotDrawn) {
    const std::string dot = solidImage("dot.png", 4, 4, {1, 2, 3, 255});
    doc.elements.push_back(sprite("thin", 0, 0, 0.5f, 4, dot));
    doc.elements.push_back(sprite("flat", 8, 8, 4, 0.4f, dot));
    doc.elements.push_back(sprite("inverted", 20, 20, -4, 4, dot));
    doc.elements.push_back(sprite("nan", 30, 30, std::nanf(""), 4, dot));
    const Image image = exportAndRead();
    expectClearOutside(image, {0, 0, 0, 0});
    const std::string xml = readFileText(paths.xml);
    EXPECT_NE(xml.find("name=\"thin\" x=\"0\" y=\"0\" width=\"0\" height=\"4\""),
              std::string::npos);
    EXPECT_NE(xml.find("name=\"flat\" x=\"8\" y=\"8\" width=\"4\" height=\"0\""),
              std::string::npos);
    EXPECT_NE(xml.find("name=\"inverted\" x=\"20\" y=\"20\" width=\"-4\""), std::string::npos);
    EXPECT_NE(xml.find("name=\"nan\" x=\"30\" y=\"30\" width=\"0\""), std::string::npos);
}

TEST_F(ExportAtlasTest, MissingImageLeavesItsAreaClearAndTheExportSucceeds) {
    doc.elements.push_back(sprite("gone", 0, 0, 8, 8, dir.file("deleted.png")));
    doc.elements.push_back(sprite("kept", 20, 0, 2, 2, solidImage("k.png", 2, 2, {5, 5, 5, 255})));
    std::vector<std::pair<std::size_t, bool>> seen;
    ExportObserver observer;
    observer.spriteDone = [&](std::size_t index, bool decoded) {
        seen.emplace_back(index, decoded);
    };
    ASSERT_EQ(exportAtlas(doc, paths, observer), ExportResult::Success);
    const auto image = readPngWithLibpng(paths.png);
    ASSERT_TRUE(image);
    expectClearOutside(*image, {20, 0, 2, 2});
    EXPECT_NE(readFileText(paths.xml).find("name=\"gone\""), std::string::npos);
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}}));
}

TEST_F(ExportAtlasTest, SpritesSharingOneFileAreAllDrawn) {
    const std::string dot = solidImage("dot.png", 1, 1, {7, 7, 7, 255});
    for (int i = 0; i < 3; ++i)
        doc.elements.push_back(sprite("d", static_cast<float>(i * 2), 0, 1, 1, dot));
    const Image image = exportAndRead();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(image.pixel(i * 2, 0), (Rgba8{7, 7, 7, 255}));
}

TEST_F(ExportAtlasTest, NothingToExportTouchesNoFile) {
    EXPECT_EQ(exportAtlas(doc, paths), ExportResult::NothingToExport);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(ExportAtlasTest, CanvasThatCannotBeCreatedWritesNothing) {
    doc.canvasWidth = doc.canvasHeight = 1 << 20;
    doc.elements.push_back(sprite("s", 0, 0, 1, 1));
    EXPECT_EQ(exportAtlas(doc, paths), ExportResult::CouldNotCreateImage);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(ExportAtlasTest, FailedPngWriteWritesNoXml) {
    doc.elements.push_back(sprite("s", 0, 0, 1, 1));
    const ExportPaths unwritable{dir.file("missing-folder/sheet.png"), dir.file("sheet.xml")};
    EXPECT_EQ(exportAtlas(doc, unwritable), ExportResult::PngWriteFailed);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(ExportAtlasTest, FailedXmlWriteIsReportedAndWritesNoPngEither) {
    doc.elements.push_back(sprite("s", 0, 0, 1, 1));
    fs::create_directory(paths.xml);  // a folder in the way of the XML
    EXPECT_EQ(exportAtlas(doc, paths), ExportResult::XmlWriteFailed);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sheet.xml"}));
    EXPECT_TRUE(fs::is_directory(paths.xml));
}

struct WriteFaultCase {
    const char* label;
    FileWriteStep step;
    int nth;  // 0: the last call of the step in a whole export
    ExportResult expected;
};

class ExportWriteFault : public ExportAtlasTest,
                         public testing::WithParamInterface<WriteFaultCase> {};

// A failing write leaves no partial file, keeps both earlier files (the pair on disk still belongs
// together), and is never reported as success.
TEST_P(ExportWriteFault, LeavesEarlierFilesAndNoPartialOne) {
    const WriteFaultCase& c = GetParam();
    doc.elements.push_back(sprite("s", 0, 0, 1, 1));
    int nth = c.nth;
    if (nth == 0) {
        ScopedFileWriteFault probe(c.step, 1 << 30);
        ASSERT_EQ(exportAtlas(doc, paths), ExportResult::Success);
        nth = probe.calls(c.step);
    }
    writeFileText(paths.png, "old png");
    writeFileText(paths.xml, "old xml");

    {
        ScopedFileWriteFault fault(c.step, nth, ENOSPC);
        EXPECT_EQ(exportAtlas(doc, paths), c.expected);
        EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sheet.png", "sheet.xml"}));
    EXPECT_EQ(readFileText(paths.xml), "old xml");
    EXPECT_EQ(readFileText(paths.png), "old png");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportWriteFault,
    testing::Values(
        WriteFaultCase{"PngDiskFull", FileWriteStep::Write, 1, ExportResult::PngWriteFailed},
        WriteFaultCase{"PngRename", FileWriteStep::Rename, 1, ExportResult::PngWriteFailed},
        WriteFaultCase{"XmlDiskFull", FileWriteStep::Write, 0, ExportResult::XmlWriteFailed},
        WriteFaultCase{"XmlSync", FileWriteStep::Sync, 2, ExportResult::XmlWriteFailed},
        WriteFaultCase{"XmlRename", FileWriteStep::Rename, 2, ExportResult::XmlWriteFailed},
        WriteFaultCase{"Lock", FileWriteStep::Lock, 1, ExportResult::PngWriteFailed}),
    [](const testing::TestParamInfo<WriteFaultCase>& param) { return param.param.label; });

TEST_F(ExportAtlasTest, ExistingFilesAreReplaced) {
    writeFileText(paths.png, "old");
    writeFileText(paths.xml, "old");
    doc.elements.push_back(sprite("s", 0, 0, 1, 1));
    ASSERT_EQ(exportAtlas(doc, paths), ExportResult::Success);
    EXPECT_TRUE(readPngWithLibpng(paths.png));
    EXPECT_EQ(readFileText(paths.xml), textureAtlasXml(doc.elements, paths.png));
}

}  // namespace
}  // namespace vorlim
