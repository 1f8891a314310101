// vorlim-pack pack --texture: the pages beside the sheets, their sprites on the block grid.
#include <gtest/gtest.h>
#include <squish.h>

#include <sstream>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "atlas/texture_pages.h"
#include "cli/cli.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

// Odd sizes, so that nothing falls on the grid by chance; each sprite one opaque colour.
constexpr struct {
    int width, height;
    Rgba8 colour;
} kSprites[] = {
    {13, 7, {200, 30, 30, 255}},    {5, 22, {30, 200, 30, 255}},   {17, 17, {30, 30, 200, 255}},
    {9, 3, {200, 200, 30, 255}},    {21, 11, {30, 200, 200, 255}}, {3, 5, {200, 30, 200, 255}},
    {11, 14, {250, 250, 250, 255}}, {7, 9, {10, 10, 10, 255}},
};

class TexturePack : public testing::Test {
  protected:
    void SetUp() override {
        for (std::size_t i = 0; i < std::size(kSprites); ++i) {
            Image image = *Image::create(kSprites[i].width, kSprites[i].height);
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) image.setPixel(x, y, kSprites[i].colour);
            }
            const std::string path = tmp.file("s" + std::to_string(i) + ".png");
            ASSERT_TRUE(writePngFile(image, path));
            paths.push_back(path);
        }
    }

    AtlasOutcome pack(const PackSettings& settings, const std::string& name) {
        AtlasRequest request;
        for (const std::string& path : paths) request.sprites.push_back({path, {}, {}});
        request.output = tmp.file(name);
        request.settings = settings;
        request.settings.autoSize = true;
        return packAtlas(request);
    }

    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "pack");
        for (const std::string& path : paths) args.push_back(path);
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    test::TempDir tmp;
    std::vector<std::string> paths;
    std::ostringstream out, err;
};

struct GridCase {
    const char* name;
    std::vector<TextureFormat> formats;
    PackAlgorithm algorithm;
    int padding, extrude, border;
    bool rotate;
    int block;
};

TEST_F(TexturePack, EverySpriteStartsOnTheBlockGridAndNoBlockHoldsTwo) {
    const GridCase cases[] = {
        {"Bc7Rows", {TextureFormat::Bc7}, PackAlgorithm::Rows, 0, 0, 0, false, 4},
        {"Etc2MaxRectsPadded", {TextureFormat::Etc2}, PackAlgorithm::MaxRects, 3, 0, 1, true, 4},
        {"Astc6x6Extruded", {TextureFormat::Astc6x6}, PackAlgorithm::MaxRects, 1, 2, 0, false, 6},
        {"Astc8x8AndBc1",
         {TextureFormat::Astc8x8, TextureFormat::Bc1},
         PackAlgorithm::Rows,
         2,
         1,
         0,
         false,
         8},
        {"Astc6x6AndBc3",
         {TextureFormat::Astc6x6, TextureFormat::Bc3},
         PackAlgorithm::MaxRects,
         0,
         0,
         0,
         true,
         12},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        PackSettings settings;
        settings.algorithm = c.algorithm;
        settings.padding = c.padding;
        settings.extrude = c.extrude;
        settings.border = c.border;
        settings.rotate = c.rotate;
        settings.textures.formats = c.formats;
        ASSERT_EQ(placementBlockSide(settings), c.block);
        const AtlasOutcome outcome = pack(settings, c.name);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        const AtlasData& data = outcome.atlases.at(0).data;
        // The blocks each sprite's occupied rectangle touches, none shared.
        std::vector<std::pair<long long, long long>> taken;
        for (const AtlasFrame& f : data.frames) {
            EXPECT_EQ((f.x - c.extrude) % c.block, 0) << f.name;
            EXPECT_EQ((f.y - c.extrude) % c.block, 0) << f.name;
            for (long long by = (f.y - c.extrude) / c.block;
                 by <= (f.y + f.height + c.extrude - 1) / c.block; ++by) {
                for (long long bx = (f.x - c.extrude) / c.block;
                     bx <= (f.x + f.width + c.extrude - 1) / c.block; ++bx) {
                    EXPECT_EQ(std::count(taken.begin(), taken.end(), std::pair{bx, by}), 0)
                        << f.name << " shares block " << bx << "," << by;
                    taken.push_back({bx, by});
                }
            }
        }
        for (TextureFormat format : c.formats) {
            const std::string page = texturePagePath(tmp.file(std::string(c.name) + ".png"), format,
                                                     TextureContainer::Ktx2);
            EXPECT_NE(std::find(outcome.written.begin(), outcome.written.end(), page),
                      outcome.written.end());
            EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
        }
    }
}

TEST_F(TexturePack, AlignNoneKeepsThePlacementsOfASheetWithoutPages) {
    PackSettings plain;
    plain.algorithm = PackAlgorithm::MaxRects;
    plain.padding = 1;
    PackSettings unaligned = plain;
    unaligned.textures.formats = {TextureFormat::Bc7};
    unaligned.textures.alignment = TextureAlignment::None;
    const AtlasOutcome a = pack(plain, "plain");
    const AtlasOutcome b = pack(unaligned, "unaligned");
    ASSERT_FALSE(a.failure);
    ASSERT_FALSE(b.failure);
    ASSERT_EQ(a.atlases[0].data.frames.size(), b.atlases[0].data.frames.size());
    for (std::size_t i = 0; i < a.atlases[0].data.frames.size(); ++i) {
        EXPECT_EQ(a.atlases[0].data.frames[i].x, b.atlases[0].data.frames[i].x);
        EXPECT_EQ(a.atlases[0].data.frames[i].y, b.atlases[0].data.frames[i].y);
    }
    EXPECT_EQ(test::readFileBytes(tmp.file("plain.png")),
              test::readFileBytes(tmp.file("unaligned.png")));
}

TEST_F(TexturePack, EachSpriteDecodesToItsOwnColour) {
    // BC3 in DDS, decoded by libsquish: every pixel of a sprite's frame keeps its colour, as no
    // block mixes two sprites.
    ASSERT_EQ(run({"--size", "auto", "--algorithm", "maxrects", "--texture", "bc3",
                   "--texture-container", "dds", "--format", "json-array", "-o", tmp.file("dds")}),
              kExitSuccess)
        << err.str();
    const std::optional<Image> sheet = decodeImage(test::readFileBytes(tmp.file("dds.png")));
    ASSERT_TRUE(sheet);
    const std::vector<std::uint8_t> page = test::readFileBytes(tmp.file("dds.bc3.dds"));
    const int width = (sheet->width + 3) / 4 * 4, height = (sheet->height + 3) / 4 * 4;
    ASSERT_EQ(page.size(), 128u + static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    squish::DecompressImage(rgba.data(), width, height, page.data() + 128, squish::kDxt5);
    for (int y = 0; y < sheet->height; ++y) {
        for (int x = 0; x < sheet->width; ++x) {
            const Rgba8 s = sheet->pixel(x, y);
            const std::uint8_t* d = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            ASSERT_EQ(d[3], s.a) << x << "," << y;
            if (s.a == 0) continue;
            // One colour per block: only the 5:6:5 rounding of the endpoints remains.
            ASSERT_LE(std::abs(d[0] - s.r), 4) << x << "," << y;
            ASSERT_LE(std::abs(d[1] - s.g), 2) << x << "," << y;
            ASSERT_LE(std::abs(d[2] - s.b), 4) << x << "," << y;
        }
    }
}

TEST_F(TexturePack, RefusedOptionsSayWhyAndWriteNothing) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--texture", "etc2", "--texture-container", "dds"},
         "etc2: DDS holds only bc1, bc3 and bc7"},
        {{"--texture", "bc8"},
         "option '--texture' takes astc-4x4, astc-6x6, astc-8x8, bc1, bc3, bc7, etc2, not 'bc8'"},
        {{"--texture", "bc7", "--texture", "astc-4x4", "--texture-container", "dds"},
         "astc-4x4: DDS holds only bc1, bc3 and bc7"},
        {{"--texture", "bc7", "--texture-quality", "best"},
         "takes fast, medium or thorough, not 'best'"},
        {{"--texture", "bc7", "--texture-align", "blocks"}, "option '--texture-align' takes none"},
        {{"--texture", "bc7", "--texture-container", "png"}, "takes ktx, ktx2 or dds, not 'png'"},
    };
    const std::vector<std::string> before = tmp.entries();
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", tmp.file("refused")});
        EXPECT_EQ(run(args), kExitUsage);
        const std::string said = err.str();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(tmp.entries(), before);
}

TEST_F(TexturePack, SamePagesForAnyJobs) {
    for (const char* jobs : {"1", "4"}) {
        ASSERT_EQ(run({"-j", jobs, "--texture", "bc7", "--texture", "etc2", "--texture", "astc-4x4",
                       "-o", tmp.file(std::string("j") + jobs)}),
                  kExitSuccess)
            << err.str();
    }
    for (const char* format : {"bc7", "etc2", "astc-4x4"}) {
        const std::string page = std::string(".") + format + ".ktx2";
        EXPECT_EQ(test::readFileBytes(tmp.file("j1" + page)),
                  test::readFileBytes(tmp.file("j4" + page)))
            << format;
    }
}

}  // namespace
}  // namespace vorlim::cli
