// vorlim-pack pack --texture: the pages beside the sheets, their sprites on the block grid.
#include <gtest/gtest.h>
#include <squish.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "atlas/texture_pages.h"
#include "base/long_work.h"
#include "base/quoted_text.h"
#include "cli/cli.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "image/textures/texture_files.h"
#include "support/engine_readers.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

// Odd sizes, so that nothing falls on the grid by chance; each sprite one opaque colour.
constexpr struct {
    // No side is a multiple of 4, the smallest block side in the tests below, so a sprite that
    // starts on a block edge does not end on one. The place in this table matters too: entry 3 is
    // written as s3.png, and a test finds the colour again from the frame's name.
    int width, height;
    Rgba8 colour;
} kSprites[] = {
    {13, 7, {200, 30, 30, 255}},    {5, 22, {30, 200, 30, 255}},   {17, 17, {30, 30, 200, 255}},
    {9, 3, {200, 200, 30, 255}},    {21, 11, {30, 200, 200, 255}}, {3, 5, {200, 30, 200, 255}},
    {11, 14, {250, 250, 250, 255}}, {7, 9, {10, 10, 10, 255}},
};

// Writes the sprites of the table to a temporary folder and packs them, either through packAtlas()
// with settings built in code or through the command line. googletest makes a new fixture for each
// test, so file names need to differ only within one test.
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

    // Packs without the command line, so a test can set fields directly and look at the frames.
    // autoSize is switched on whatever the caller chose, so the sheet's size follows from the
    // sprites. A failure comes back in the outcome, and the caller has to check it before reading
    // atlases.
    AtlasOutcome pack(const PackSettings& settings, const std::string& name) {
        AtlasRequest request;
        for (const std::string& path : paths) request.sprites.push_back({path, {}, {}});
        request.output = tmp.file(name);
        request.settings = settings;
        request.settings.autoSize = true;
        return packAtlas(request);
    }

    // Puts the command in front and the sprite paths behind the given options, which have to be
    // complete: a last one without its value would be followed by the first sprite's path. Both
    // streams are emptied, so err.str() holds the message of the latest run alone.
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
    // The least common multiple of the formats' block sides, as one placement has to serve the
    // pages of all the formats in the row: 6 and 4 give 12, 8 and 4 give 8. With mipmaps it is
    // eight times that: 4 becomes 32 and 6 becomes 48.
    int block;
    bool mipmaps = false;
};

// Checks the side that placementBlockSide() works out, that the occupied rectangles start on that
// grid without sharing a block, and that a page was written for each format. Two sprites in one
// block would have to share that block's few colours and would bleed into each other.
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
        // Mipmaps grow the grid to 8x8 blocks.
        {"Bc7Mipmaps", {TextureFormat::Bc7}, PackAlgorithm::MaxRects, 1, 1, 3, false, 32, true},
        {"Astc6x6Mipmaps", {TextureFormat::Astc6x6}, PackAlgorithm::Rows, 0, 0, 0, false, 48, true},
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
        settings.textures.mipmaps = c.mipmaps;
        ASSERT_EQ(placementBlockSide(settings), c.block);
        const AtlasOutcome outcome = pack(settings, c.name);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        const AtlasData& data = outcome.atlases.at(0).data;
        // The blocks each sprite's occupied rectangle touches, none shared.
        std::vector<std::pair<long long, long long>> taken;
        for (const AtlasFrame& f : data.frames) {
            // The frame gives the sprite's own pixels. The extruded edge lies outside them, so the
            // occupied rectangle starts extrude pixels earlier, and it is this start that sits on
            // the grid. With extrude 2 and blocks of 6, x = 8 passes, as 8 - 2 = 6. The grid
            // counts from the sheet's corner even where a border is set.
            EXPECT_EQ((f.x - c.extrude) % c.block, 0) << f.name;
            EXPECT_EQ((f.y - c.extrude) % c.block, 0) << f.name;
            // First to last block touched, the last one found from the last occupied pixel. At y =
            // 8 with height 7, extrude 2 and blocks of 6, the rows of pixels run from 6 to 16,
            // which are blocks 1 and 2.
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

// Packs the same sprites without pages and with BC7 pages whose alignment is off, and expects
// equal placements. Alignment None frees the sprites from the grid but not the sheet: its sides
// still grow to whole 4x4 blocks, because a BC7 page holds nothing smaller.
TEST_F(TexturePack, AlignNoneKeepsThePlacementsAndPixelsOfASheetWithoutPages) {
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
    // The same pixels, on a sheet grown to whole blocks with transparent ones.
    const std::optional<Image> sheet = decodeImage(test::readFileBytes(tmp.file("plain.png")));
    const std::optional<Image> grown = decodeImage(test::readFileBytes(tmp.file("unaligned.png")));
    ASSERT_TRUE(sheet && grown);
    EXPECT_EQ(grown->width, (sheet->width + 3) / 4 * 4);
    EXPECT_EQ(grown->height, (sheet->height + 3) / 4 * 4);
    // Walks the grown sheet rather than the plain one, so the added columns and rows are checked
    // too. They lie at the right and the bottom, which keeps the frames' coordinates valid.
    for (int y = 0; y < grown->height; ++y) {
        for (int x = 0; x < grown->width; ++x) {
            const Rgba8 expected =
                x < sheet->width && y < sheet->height ? sheet->pixel(x, y) : Rgba8{0, 0, 0, 0};
            ASSERT_EQ(grown->pixel(x, y), expected) << x << "," << y;
        }
    }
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
    // 128 bytes are the DDS magic (4) and header (124). BC3 stores a 4x4 block in 16 bytes, one
    // byte a pixel, so the payload is width times height: a 64x64 page has 128 + 4096 = 4224
    // bytes. An exact match also means that no mip levels follow.
    ASSERT_EQ(page.size(), 128u + static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    squish::DecompressImage(rgba.data(), width, height, page.data() + 128, squish::kDxt5);
    for (int y = 0; y < sheet->height; ++y) {
        for (int x = 0; x < sheet->width; ++x) {
            const Rgba8 s = sheet->pixel(x, y);
            const std::uint8_t* d = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // BC3 keeps alpha in a part of its own with 8-bit endpoints, so 0 and 255 come back
            // exactly and no tolerance is needed.
            ASSERT_EQ(d[3], s.a) << x << "," << y;
            if (s.a == 0) continue;
            // One colour per block: only the 5:6:5 rounding of the endpoints remains.
            ASSERT_LE(std::abs(d[0] - s.r), 4) << x << "," << y;
            // Green has 6 bits and so half the error of red and blue with 5: steps of about 4
            // against 8, rounded to the nearest. A red of 30 becomes level 4 of 31, which decodes
            // to 33.
            ASSERT_LE(std::abs(d[1] - s.g), 2) << x << "," << y;
            ASSERT_LE(std::abs(d[2] - s.b), 4) << x << "," << y;
        }
    }
}

// Runs pack with one wrong or contradictory choice a row and expects the usage exit code, one line
// that contains the given text, and an unchanged folder. run() adds real sprites and the loop adds
// an output, so the texture options are the one thing left to object to.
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
        {{"--texture-quality", "fast"}, "--texture-quality needs --texture"},
        {{"--texture-srgb"}, "--texture-srgb needs --texture"},
        {{"--mipmaps"}, "--mipmaps needs --texture"},
        {{"--texture", "bc7", "--mipmaps", "--texture-align", "none"},
         "--mipmaps cannot be given with --texture-align none"},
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

// Pages are expected in the order of the --texture options, as JSON arrays compare in order. Their
// URLs are bare file names, since the pages lie beside the data file. With --texture-srgb the bc1
// entry reads S3TCSRGB, while those of ASTC and ETC carry no such ending.
TEST_F(TexturePack, JsonDataFilesListEachSheetsPagesBesideItsPng) {
    const auto pagesOf = [](const std::string& stem) {
        return nlohmann::json::array({
            {{"name", "bc1"},
             {"format", "S3TCSRGB"},
             {"type", "KTX"},
             {"textureURL", stem + ".bc1.ktx"}},
            {{"name", "astc-8x8"},
             {"format", "ASTC"},
             {"type", "KTX"},
             {"textureURL", stem + ".astc-8x8.ktx"}},
            {{"name", "etc2"},
             {"format", "ETC"},
             {"type", "KTX"},
             {"textureURL", stem + ".etc2.ktx"}},
        });
    };
    const auto read = [&](const std::string& name) {
        return nlohmann::json::parse(test::readFileBytes(tmp.file(name)));
    };
    for (const std::string format : {"json-hash", "json-array", "phaser3"}) {
        SCOPED_TRACE(format);
        // A limit of 32x32 forces a second sheet. The sprites have 980 pixels, fewer than the 1024
        // of one sheet, but the three formats together ask for 8x8 cells, and in whole cells the
        // sprites need 1856: the 17x17 one alone takes 24x24 = 576.
        ASSERT_EQ(run({"--size", "auto", "--max-size", "32", "--multipack", "--texture", "bc1",
                       "--texture", "astc-8x8", "--texture", "etc2", "--texture-srgb",
                       "--texture-container", "ktx", "--format", format, "-o", tmp.file(format)}),
                  kExitSuccess)
            << err.str();
        const std::vector<std::string> stems = {format, format + "-1"};
        // phaser3 puts the sheets of a multipack into one data file as a list, so there is no
        // second file to read. The other two formats write a file for each sheet.
        if (format == "phaser3") {
            const nlohmann::json sheets = read(format + ".json").at("textures");
            ASSERT_GE(sheets.size(), stems.size());
            for (std::size_t i = 0; i < stems.size(); ++i) {
                EXPECT_EQ(sheets[i].at("image"), stems[i] + ".png");
                EXPECT_EQ(sheets[i].at("compressedTextures"), pagesOf(stems[i]));
            }
            continue;
        }
        for (const std::string& stem : stems) {
            const nlohmann::json meta = read(stem + ".json").at("meta");
            EXPECT_EQ(meta.at("image"), stem + ".png");
            EXPECT_EQ(meta.at("compressedTextures"), pagesOf(stem));
        }
    }
}

// Runs each page's encoding, counting its steps, and cancels it after `cancelAfter` steps.
class CountedEncoding final : public LongWork {
  public:
    explicit CountedEncoding(std::optional<std::size_t> cancelAfter) : cancelAfter_(cancelAfter) {}
    // Runs the work on the spot with a progress of its own, so counts do not add up across pages.
    // The label and the count are stored after the work has returned, when done() is final, so a
    // cancelled page is recorded too.
    void run(const std::string& label, const Work& work) override {
        Cancelling progress(cancelAfter_);
        work(progress);
        labels.push_back(label);
        steps.push_back(progress.done());
    }
    std::vector<std::string> labels;
    std::vector<std::size_t> steps;

  private:
    class Cancelling final : public WorkProgress {
      public:
        explicit Cancelling(std::optional<std::size_t> after) : after_(after) {
            // stepped() comes too late to cancel before the first step, so a limit of 0 is handled
            // here. An empty optional does not compare equal to 0, so a run without a limit goes
            // on.
            if (after_ == 0u) requestCancel();
        }

      private:
        void stepped() override {
            if (after_ && done() >= *after_) requestCancel();
        }
        std::optional<std::size_t> after_;
    };
    std::optional<std::size_t> cancelAfter_;
};

// Encodes two pages of one sheet to the end, to count one step for each row of blocks, and then
// cancels at the start, to see the failure and an unchanged folder. The request is built by hand
// because pack() passes no progress.
TEST_F(TexturePack, EachPageStepsPerRowOfBlocksAndACancelWritesNothing) {
    PackSettings settings;
    settings.textures.formats = {TextureFormat::Bc7, TextureFormat::Astc8x8};
    AtlasRequest request;
    for (const std::string& path : paths) request.sprites.push_back({path, {}, {}});
    request.output = tmp.file("steps");
    request.settings = settings;
    request.settings.autoSize = true;
    CountedEncoding counted(std::nullopt);
    AtlasProgress progress;
    progress.encoding = &counted;
    const AtlasOutcome outcome = packAtlas(request, progress);
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    const long long height = outcome.atlases.at(0).data.sheets.at(0).height;
    const std::string bc7 = tmp.file("steps.bc7.ktx2"), astc = tmp.file("steps.astc-8x8.ktx2");
    EXPECT_EQ(counted.labels, (std::vector<std::string>{"encoding " + vorlim::quoted(bc7),
                                                        "encoding " + vorlim::quoted(astc)}));
    // Rows of blocks, rounded up: a sheet 40 pixels high has 10 rows for BC7 and 5 for ASTC 8x8.
    // The counts are expected in the order of the formats.
    const std::size_t bc7Rows = static_cast<std::size_t>((height + 3) / 4);
    const std::size_t astcRows = static_cast<std::size_t>((height + 7) / 8);
    EXPECT_EQ(counted.steps, (std::vector<std::size_t>{bc7Rows, astcRows}));

    const std::vector<std::string> before = tmp.entries();
    request.output = tmp.file("cancelled");
    // Cancelled as it starts: rows already under way on other threads would end.
    CountedEncoding cancelling(0);
    progress.encoding = &cancelling;
    const AtlasOutcome cancelled = packAtlas(request, progress);
    ASSERT_TRUE(cancelled.failure);
    EXPECT_EQ(cancelled.failure->message, "bc7: cancelled");
    // The single entry means that the second format was not started after the first was cancelled,
    // and the 0 that the first did not encode a row.
    EXPECT_EQ(cancelling.steps, (std::vector<std::size_t>{0}));
    EXPECT_EQ(tmp.entries(), before);
}

// Packs with one job and with four and expects pages equal byte for byte, with and without mip
// levels: how the work is shared out among threads must not show in the file.
TEST_F(TexturePack, SamePagesForAnyJobs) {
    for (const std::string levels : {"", "--mipmaps"}) {
        SCOPED_TRACE(levels);
        for (const std::string jobs : {"1", "4"}) {
            std::vector<std::string> args = {
                "-j",   jobs,        "--texture", "bc7", "--texture",
                "etc2", "--texture", "astc-4x4",  "-o",  tmp.file(levels + "j" + jobs)};
            // An empty argument would be taken for a sprite's file name, so it is left out.
            if (!levels.empty()) args.push_back(levels);
            ASSERT_EQ(run(args), kExitSuccess) << err.str();
        }
        for (const char* format : {"bc7", "etc2", "astc-4x4"}) {
            const std::string page = std::string(".") + format + ".ktx2";
            EXPECT_EQ(test::readFileBytes(tmp.file(levels + "j1" + page)),
                      test::readFileBytes(tmp.file(levels + "j4" + page)))
                << format;
        }
    }
}

// The decoded level 3 of a page: its width, height and RGBA rows.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes the fourth level of a page, BC3 with libsquish in this process and ASTC with the astcenc
// program through files in tmp. No value comes back when the page cannot be read, has fewer than
// four levels or astcenc fails. Formats other than BC3 take the ASTC path, which expects a KTX 1
// file.
std::optional<Decoded> levelThreeOf(const std::string& path, TextureFormat format,
                                    const test::TempDir& tmp) {
    const std::vector<std::uint8_t> bytes = test::readFileBytes(path);
    Decoded d;
    if (format == TextureFormat::Bc3) {
        const std::optional<test::DdsHeader> h = test::readDds(bytes);
        const std::optional<test::LevelBytes> levels = test::ddsLevels(bytes, 16);
        if (!h || !levels || levels->size() < 4) return std::nullopt;
        d.width = static_cast<int>(h->width >> 3);
        d.height = static_cast<int>(h->height >> 3);
        d.rgba.resize(static_cast<std::size_t>(d.width) * d.height * 4);
        squish::DecompressImage(d.rgba.data(), d.width, d.height, (*levels)[3].data(),
                                squish::kDxt5);
        return d;
    }
    // ASTC in KTX 1: level 3 alone in a file of its own for astcenc.
    const std::optional<test::LevelBytes> levels = test::ktxLevels(bytes);
    if (!levels || levels->size() < 4) return std::nullopt;
    CompressedTexture level;
    level.format = format;
    // In a KTX 1 header the 12-byte identifier and six 4-byte fields come first, which puts the
    // width at byte 36 and the height at byte 40.
    level.width = static_cast<int>(test::le32(bytes, 36) >> 3);
    level.height = static_cast<int>(test::le32(bytes, 40) >> 3);
    level.hasAlpha = true;
    level.blocks = (*levels)[3];
    const TextureFileResult file = textureFileBytes(TextureContainer::Ktx, {{&level, 1}, false});
    const std::string ktx = tmp.file("level3.ktx"), png = tmp.file("level3.png");
    test::writeFileText(ktx, std::string(file.bytes.begin(), file.bytes.end()));
    if (std::system(
            ("astcenc -dl " + test::shellQuoted(ktx) + " " + test::shellQuoted(png) + " >/dev/null")
                .c_str()) != 0) {
        return std::nullopt;
    }
    const std::optional<Image> image = decodeImage(test::readFileBytes(png));
    if (!image) return std::nullopt;
    d.width = image->width;
    d.height = image->height;
    d.rgba.assign(image->pixels.begin(), image->pixels.end());
    return d;
}

// At level 3 one texel averages 8x8 page pixels. The 32-pixel grid makes a cell 4x4 texels there,
// one whole block of BC3 or ASTC 4x4, so neither the averaging nor the encoding should mix
// neighbours. The test compares each texel that a sprite touches with the sprite's colour.
TEST_F(TexturePack, ASpritesLevelThreeTexelsKeepItsOwnColour) {
    const struct {
        const char* name;
        TextureFormat format;
        TextureContainer container;
    } cases[] = {
        {"Bc3Dds", TextureFormat::Bc3, TextureContainer::Dds},
        {"Astc4x4Ktx", TextureFormat::Astc4x4, TextureContainer::Ktx},
    };
    const bool astcenc = std::system("command -v astcenc >/dev/null 2>&1") == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where astcenc is not installed the ASTC case is passed over, and the BC3 case, which
        // needs no outside program, still runs.
        if (c.format != TextureFormat::Bc3 && !astcenc) continue;
        PackSettings settings;
        settings.algorithm = PackAlgorithm::MaxRects;
        settings.textures.formats = {c.format};
        settings.textures.container = c.container;
        settings.textures.mipmaps = true;
        const AtlasOutcome outcome = pack(settings, c.name);
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        const std::string page =
            texturePagePath(tmp.file(std::string(c.name) + ".png"), c.format, c.container);
        const std::optional<Decoded> level = levelThreeOf(page, c.format, tmp);
        ASSERT_TRUE(level);
        const AtlasData& data = outcome.atlases.at(0).data;
        // The page's sides are whole cells of the grid, 32 pixels.
        EXPECT_EQ(level->width * 8 % 32, 0);
        EXPECT_EQ(level->height * 8 % 32, 0);
        EXPECT_GE(level->width * 8, data.sheets.at(0).width);
        for (std::size_t i = 0; i < data.frames.size(); ++i) {
            const AtlasFrame& f = data.frames[i];
            const Rgba8 colour = kSprites[std::stoi(f.name.substr(1))].colour;
            // Texels from the sprite's first pixel to its last: at x = 32 with width 13 they are 4
            // and 5, as the last pixel is 44 and 44 / 8 = 5.
            for (long long ty = f.y / 8; ty <= (f.y + f.height - 1) / 8; ++ty) {
                for (long long tx = f.x / 8; tx <= (f.x + f.width - 1) / 8; ++tx) {
                    const std::uint8_t* d =
                        &level->rgba[(static_cast<std::size_t>(ty) * level->width + tx) * 4];
                    ASSERT_GT(d[3], 0) << f.name << " " << tx << "," << ty;
                    // Transparent pixels around the sprite may lower a texel's alpha but not
                    // darken its colour. With 5 of 8 columns covered, an average that ignored
                    // alpha would turn a red of 200 into 125, far outside the 16 allowed for
                    // averaging and encoding.
                    EXPECT_LE(std::abs(d[0] - colour.r), 16) << f.name << " " << tx << "," << ty;
                    EXPECT_LE(std::abs(d[1] - colour.g), 16) << f.name << " " << tx << "," << ty;
                    EXPECT_LE(std::abs(d[2] - colour.b), 16) << f.name << " " << tx << "," << ty;
                }
            }
        }
    }
}

// The width and height a page's header gives: KTX 1 and KTX2 after their identifier, DDS in
// its header after the magic.
std::pair<std::uint32_t, std::uint32_t> pageSize(const std::vector<std::uint8_t>& bytes,
                                                 const std::string& container) {
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8 |
                                          bytes.at(at + 2) << 16 | bytes.at(at + 3) << 24);
    };
    if (container == "ktx") return {u32(36), u32(40)};
    if (container == "ktx2") return {u32(20), u32(24)};
    // A DDS header stores the height before the width, hence the falling offsets. KTX2 has two
    // 4-byte fields between its identifier and the width, KTX 1 has six.
    return {u32(16), u32(12)};
}

// The sheet's size as its PNG, its data file and each of its pages give it.
struct SheetSides {
    std::pair<long long, long long> png, data;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;
};

// Needs a data file with the size under meta, which is why the callers pack with json-hash. If the
// PNG cannot be decoded, png stays 0 by 0 and the caller's comparison with data fails.
SheetSides sidesOf(const test::TempDir& tmp, const std::string& stem,
                   const std::vector<std::string>& formats, const std::string& container) {
    SheetSides sides;
    const std::optional<Image> sheet = decodeImage(test::readFileBytes(tmp.file(stem + ".png")));
    if (sheet) sides.png = {sheet->width, sheet->height};
    const nlohmann::json size =
        nlohmann::json::parse(test::readFileBytes(tmp.file(stem + ".json")))["meta"]["size"];
    sides.data = {size["w"], size["h"]};
    for (const std::string& format : formats) {
        sides.pages.push_back(pageSize(
            test::readFileBytes(tmp.file(stem + "." + format + "." + container)), container));
    }
    return sides;
}

// Texture coordinates are pixel positions divided by the sheet's size, so a page of another size
// than the data file says would shift the frames. The rows use options that pull on the size:
// powers of two, squares, borders, padding and extrusion.
TEST_F(TexturePack, TheSheetsPngDataFileAndPagesGiveOneSizeOfWholeBlocks) {
    const struct {
        const char* name;
        std::vector<std::string> formats;
        std::vector<std::string> options;
        int block;
    } cases[] = {
        // A power of two is no whole number of 6x6 blocks: the sheet grows to one.
        {"PowerOfTwoAstc6x6", {"astc-6x6"}, {"--pot"}, 6},
        {"PaddedBorderedTwoFormats", {"astc-6x6", "bc3"}, {"--padding", "1", "--border", "1"}, 12},
        {"Unaligned", {"bc1"}, {"--texture-align", "none", "--padding", "1"}, 4},
        {"SquareEtc2", {"etc2"}, {"--square", "--border", "3"}, 4},
        {"Astc8x8Extruded", {"astc-8x8"}, {"--extrude", "1"}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--size",    "auto", "--format",
                                         "json-hash", "-o",   tmp.file(c.name)};
        for (const std::string& format : c.formats) args.insert(args.end(), {"--texture", format});
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(args), kExitSuccess) << err.str();
        const SheetSides sides = sidesOf(tmp, c.name, c.formats, "ktx2");
        EXPECT_EQ(sides.png, sides.data);
        EXPECT_EQ(sides.png.first % c.block, 0) << sides.png.first;
        EXPECT_EQ(sides.png.second % c.block, 0) << sides.png.second;
        for (const auto& page : sides.pages) {
            EXPECT_EQ(page.first, sides.png.first);
            EXPECT_EQ(page.second, sides.png.second);
        }
    }
}

// The longest side a sheet may have is below every container's own limit (DDS readers take
// 16384): each container writes a page of that side, a 6x6 block format the longest whole
// number of its blocks; a sprite one pixel wider fits no sheet, and nothing is written.
TEST_F(TexturePack, EachContainerTakesTheLongestSheetAndOnePixelMoreIsRefused) {
    const struct {
        const char* format;
        const char* container;
        int block;
    } cases[] = {
        {"bc1", "dds", 4},       {"bc7", "dds", 4},      {"bc3", "ktx", 4},
        {"etc2", "ktx2", 4},     {"astc-8x8", "ktx", 8}, {"astc-4x4", "ktx2", 4},
        {"astc-6x6", "ktx2", 6}, {"astc-6x6", "ktx", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.container);
        // Whole blocks within 8192: blocks of 4 and 8 reach it exactly, blocks of 6 end at 1365 *
        // 6 = 8190.
        const int longest = 8192 / c.block * c.block;
        // For blocks of 6 the refused side is 8191, still below the limit itself: it needs 1366
        // blocks, and those take 8196 pixels.
        for (const int side : {longest, longest + 1}) {
            // 24 rows: whole blocks of every format.
            Image image = *Image::create(side, 24);
            for (int x = 0; x < side; ++x) image.setPixel(x, x % 24, {200, 30, 30, 255});
            const std::string sprite = tmp.file("long.png");
            ASSERT_TRUE(writePngFile(image, sprite));
            const std::string stem = std::string("long-") + c.format + "-" + c.container;
            const std::vector<std::string> before = tmp.entries();
            std::ostringstream printed, error;
            // Calls runCli() directly, as run() would add the fixture's eight sprites and the
            // expected message speaks of one.
            const int status = runCli({"pack", "--size", "auto", "--max-size", "8192", "--texture",
                                       c.format, "--texture-container", c.container, "--format",
                                       "json-hash", "-o", tmp.file(stem), sprite},
                                      printed, error, false);
            if (side > longest) {
                EXPECT_NE(status, kExitSuccess);
                const std::string said = error.str();
                EXPECT_NE(
                    said.find("1 of 1 sprites do not fit on a sheet of at most 8192 pixels "
                              "in cells of whole " +
                              std::to_string(c.block) + "-pixel blocks (" + c.format + "): 'long'"),
                    std::string::npos)
                    << said;
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
                EXPECT_EQ(tmp.entries(), before);
                continue;
            }
            ASSERT_EQ(status, kExitSuccess) << error.str();
            const SheetSides sides = sidesOf(tmp, stem, {c.format}, c.container);
            // 24 is a multiple of 4, 6 and 8, so the sheet is exactly as large as the sprite in
            // both directions.
            EXPECT_EQ(sides.png, (std::pair<long long, long long>{side, 24}));
            EXPECT_EQ(sides.data, sides.png);
            EXPECT_EQ(sides.pages.at(0), (std::pair<std::uint32_t, std::uint32_t>(side, 24)));
        }
    }
}

}  // namespace
}  // namespace vorlim::cli
