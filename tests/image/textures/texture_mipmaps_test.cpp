// Mipmapped pages: each level's size and format, the levels as each container holds them (read
// back by readers of the documented layouts and by ktx-parse), and every level decoded by a
// decoder we did not write against the level it was encoded from.
#include <gtest/gtest.h>
#include <squish.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/long_work.h"
#include "image/codecs/image_codecs.h"
#include "image/mipmap_level.h"
#include "image/textures/texture_checks.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_encode.h"
#include "image/textures/texture_files.h"
#include "image/textures/texture_sheets.h"
#include "support/thread_limit.h"

namespace vorlim {
namespace {

using nlohmann::json;

std::vector<CompressedTexture> levelsOf(const Image& image, TextureFormat format) {
    TextureLevelsResult result =
        encodeTextureLevels(image, {format, TextureQuality::Medium, false, nullptr}, false);
    EXPECT_TRUE(result.error.empty()) << result.error;
    return std::move(result.levels);
}

// The pixels each level was encoded from.
std::vector<Image> chainOf(const Image& image) {
    std::vector<Image> chain{image};
    while (chain.back().width > 1 || chain.back().height > 1) {
        chain.push_back(*nextMipmapLevel(chain.back(), false));
    }
    return chain;
}

// The smaller levels are busier per block than the first (a 6x4 level of a ball is all edge), so
// below the first they are held only to a floor: far under what each format reaches there, far
// over a level read from the wrong place or in the wrong format. That each level's blocks are
// the encoding of the level above halved is checked byte for byte apart.
constexpr double kLevelFloor = 14;

void expectLevelWithin(TextureFormat format, const test::TextureSheet& sheet, std::size_t level,
                       const Image& source, const std::uint8_t* decoded) {
    const test::TextureSheet named{sheet.name + " level " + std::to_string(level), 0, 0, {}};
    test::Bound bound = test::boundOf(format);
    if (level > 0) bound = {format, kLevelFloor, format == TextureFormat::Bc1 ? 0 : kLevelFloor};
    test::expectWithin(bound, named, source, decoded);
}

// The smaller levels of the noisy sheets are busier than any block format keeps well; these stay
// smooth at every level, so that each level is held to its format's bound.
std::vector<test::TextureSheet> smoothSheets() {
    return {
        {"Balls", 64, 48,
         [](int x, int y) {
             const Rgba8 a = test::ball(x, y, 20, 20, 18), b = test::ball(x, y, 46, 30, 16);
             return a.a >= b.a ? a : b;
         }},
        {"Gradient", 48, 32,
         [](int x, int y) {
             return Rgba8{test::byteOf(x * 5), test::byteOf(y * 7), test::byteOf(200 - x * 2), 255};
         }},
    };
}

const test::TextureSheet& sheetNamed(const std::string& name) {
    static const std::vector<test::TextureSheet> sheets = [] {
        std::vector<test::TextureSheet> all = test::textureSheets();
        for (test::TextureSheet& sheet : smoothSheets()) all.push_back(std::move(sheet));
        return all;
    }();
    for (const test::TextureSheet& sheet : sheets) {
        if (sheet.name == name) return sheet;
    }
    return sheets.front();
}

TEST(TextureMipmaps, LevelsHalveDownToOnePixelAllInTheFirstLevelsFormat) {
    struct Case {
        const char* sheet;
        TextureFormat format;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {"Transparent", TextureFormat::Etc2, {{40, 36}, {20, 18}, {10, 9}, {5, 4}, {2, 2}, {1, 1}}},
        {"OddSides", TextureFormat::Astc6x6, {{37, 21}, {18, 10}, {9, 5}, {4, 2}, {2, 1}, {1, 1}}},
        {"Opaque",
         TextureFormat::Bc1,
         {{64, 48}, {32, 24}, {16, 12}, {8, 6}, {4, 3}, {2, 1}, {1, 1}}},
        {"OnePixel", TextureFormat::Bc7, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const Image image = test::drawSheet(sheetNamed(c.sheet));
        const std::vector<CompressedTexture> levels = levelsOf(image, c.format);
        const std::vector<Image> chain = chainOf(image);
        ASSERT_EQ(levels.size(), c.sizes.size());
        EXPECT_EQ(mipmapLevelCount(image.width, image.height), static_cast<int>(c.sizes.size()));
        const TextureFormatInfo& info = textureFormatInfo(c.format);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].format, c.format);
            EXPECT_EQ(std::pair(levels[i].width, levels[i].height), c.sizes[i]) << i;
            // An ETC2 or BC1 page is of one format throughout, even where a small level's
            // average comes out opaque.
            EXPECT_EQ(levels[i].hasAlpha, levels[0].hasAlpha) << i;
            EXPECT_EQ(levels[i].blocks.size(),
                      test::levelBytes(c.sizes[i].first, c.sizes[i].second, info.blockWidth,
                                       info.blockHeight, levels[0].blockBytes()))
                << i;
            TextureEncodeOptions alone{c.format, TextureQuality::Medium, false, nullptr};
            alone.alpha = levels[0].hasAlpha;
            EXPECT_EQ(encodeTexture(chain[i], alone).texture->blocks, levels[i].blocks) << i;
        }
    }
}

struct ContainerCase {
    const char* name;
    TextureContainer container;
    TextureFormat format;
};

constexpr ContainerCase kContainerCases[] = {
    {"KtxAstc8x8", TextureContainer::Ktx, TextureFormat::Astc8x8},
    {"KtxEtc2", TextureContainer::Ktx, TextureFormat::Etc2},
    {"KtxBc1", TextureContainer::Ktx, TextureFormat::Bc1},
    {"Ktx2Astc4x4", TextureContainer::Ktx2, TextureFormat::Astc4x4},
    {"Ktx2Bc7", TextureContainer::Ktx2, TextureFormat::Bc7},
    {"Ktx2Etc2", TextureContainer::Ktx2, TextureFormat::Etc2},
    {"DdsBc1", TextureContainer::Dds, TextureFormat::Bc1},
    {"DdsBc3", TextureContainer::Dds, TextureFormat::Bc3},
    {"DdsBc7", TextureContainer::Dds, TextureFormat::Bc7},
};

TEST(TextureMipmaps, EachContainerHoldsEveryLevelWhereItsLayoutSays) {
    const Image image = test::drawSheet(sheetNamed("Transparent"));
    for (const ContainerCase& c : kContainerCases) {
        SCOPED_TRACE(c.name);
        const std::vector<CompressedTexture> levels = levelsOf(image, c.format);
        const TextureFileResult file = textureFileBytes(c.container, {levels, false});
        ASSERT_TRUE(file.error.empty()) << file.error;
        const std::vector<std::uint8_t>& b = file.bytes;
        std::optional<test::LevelBytes> read;
        switch (c.container) {
            case TextureContainer::Ktx:
                EXPECT_EQ(test::le32(b, 56), levels.size());
                read = test::ktxLevels(b);
                break;
            case TextureContainer::Dds: {
                const std::optional<test::DdsHeader> h = test::readDds(b);
                ASSERT_TRUE(h);
                EXPECT_EQ(h->flags & 0x20000u, 0x20000u);   // DDSD_MIPMAPCOUNT
                EXPECT_EQ(h->caps & 0x400008u, 0x400008u);  // DDSCAPS_MIPMAP | COMPLEX
                EXPECT_EQ(h->mipmaps, levels.size());
                read = test::ddsLevels(b, levels[0].blockBytes());
                break;
            }
            case TextureContainer::Ktx2: {
                EXPECT_EQ(test::le32(b, 40), levels.size());
                const std::vector<test::Ktx2Level> index = test::ktx2LevelIndex(b);
                ASSERT_EQ(index.size(), levels.size());
                read.emplace();
                for (std::size_t i = 0; i < index.size(); ++i) {
                    // Stored smallest first, each on a multiple of the block's bytes and of 4.
                    if (i > 0) {
                        EXPECT_LT(index[i].offset, index[i - 1].offset) << i;
                    }
                    EXPECT_EQ(index[i].offset % 16, 0u) << i;
                    EXPECT_EQ(index[i].uncompressedLength, index[i].length) << i;
                    ASSERT_LE(index[i].offset + index[i].length, b.size());
                    read->emplace_back(b.begin() + index[i].offset,
                                       b.begin() + index[i].offset + index[i].length);
                }
                EXPECT_EQ(index.front().offset + index.front().length, b.size());
                break;
            }
        }
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), levels.size());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ((*read)[i], levels[i].blocks) << "level " << i;
        }
    }
}

std::uint32_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 0x811c9dc5;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x01000193;
    return hash;
}

TEST(TextureMipmaps, KtxParseReadsTheLevelIndex) {
    const std::string missing = test::enginesMissing();
    if (!missing.empty()) GTEST_SKIP() << missing << "; ktx-parse was not run";
    test::TempDir dir;
    const Image image = test::drawSheet(sheetNamed("OddSides"));
    std::string command =
        "node " + test::shellQuoted((test::kReadersDir / "read-ktx2.mjs").string());
    std::vector<std::vector<CompressedTexture>> pages;
    for (const ContainerCase& c : kContainerCases) {
        if (c.container != TextureContainer::Ktx2) continue;
        pages.push_back(levelsOf(image, c.format));
        const TextureFileResult file = textureFileBytes(c.container, {pages.back(), false});
        ASSERT_TRUE(file.error.empty()) << file.error;
        const std::string path = dir.file(std::string(c.name) + ".ktx2");
        test::writeFileText(path, std::string(file.bytes.begin(), file.bytes.end()));
        command += " " + test::shellQuoted(path);
    }
    const std::string output = test::outputOf(command + " 2>&1");
    const json results = json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array()) << output;
    ASSERT_EQ(results.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const json& r = results[p];
        ASSERT_FALSE(r.contains("error")) << r.dump();
        EXPECT_EQ(r["pixelWidth"], 37);
        EXPECT_EQ(r["pixelHeight"], 21);
        ASSERT_EQ(r["levels"].size(), pages[p].size());
        for (std::size_t i = 0; i < pages[p].size(); ++i) {
            EXPECT_EQ(r["levels"][i]["byteLength"], pages[p][i].blocks.size()) << i;
            EXPECT_EQ(r["levels"][i]["fnv1a"], fnv1a(pages[p][i].blocks)) << i;
        }
    }
}

TEST(TextureMipmaps, SquishAndAstcencDecodeEveryLevelWithinItsError) {
    const bool astcenc = std::system("command -v astcenc >/dev/null 2>&1") == 0;
    test::TempDir dir;
    for (const char* name : {"Balls", "Gradient"}) {
        const test::TextureSheet& sheet = sheetNamed(name);
        const std::vector<Image> chain = chainOf(test::drawSheet(sheet));
        for (TextureFormat format : {TextureFormat::Bc1, TextureFormat::Bc3, TextureFormat::Astc4x4,
                                     TextureFormat::Astc8x8}) {
            const bool bc = format == TextureFormat::Bc1 || format == TextureFormat::Bc3;
            if (!bc && !astcenc) continue;
            const std::vector<CompressedTexture> levels = levelsOf(chain[0], format);
            ASSERT_EQ(levels.size(), chain.size());
            for (std::size_t i = 0; i < levels.size(); ++i) {
                const Image& source = chain[i];
                std::vector<std::uint8_t> rgba;
                if (bc) {
                    rgba.resize(static_cast<std::size_t>(source.width) * source.height * 4);
                    squish::DecompressImage(
                        rgba.data(), source.width, source.height, levels[i].blocks.data(),
                        format == TextureFormat::Bc1 ? squish::kDxt1 : squish::kDxt5);
                } else {
                    const std::optional<Image> decoded =
                        test::decodedByAstcenc(levels[i], dir.path().string());
                    ASSERT_TRUE(decoded);
                    ASSERT_EQ(decoded->width, source.width);
                    ASSERT_EQ(decoded->height, source.height);
                    rgba.assign(decoded->pixels.begin(), decoded->pixels.end());
                }
                expectLevelWithin(format, sheet, i, source, rgba.data());
            }
        }
    }
}

TEST(TextureMipmaps, ChromiumUploadsAndDecodesEveryLevelOfEveryFormat) {
    std::string missing;
    const std::string chromium = test::chromiumPath(missing);
    if (chromium.empty()) GTEST_SKIP() << missing << "; the pages were not decoded in a browser";
    test::TempDir dir;
    struct Job {
        std::string name;
        TextureFormat format;
        std::vector<Image> chain;
    };
    std::vector<Job> jobs;
    std::string command = "node " +
                          test::shellQuoted((test::kReadersDir / "decode-texture.mjs").string()) +
                          " " + test::shellQuoted(chromium);
    // Sides of whole blocks, as WebGL takes BC pages; the levels below are of any size.
    const Image image = test::drawSheet(sheetNamed("Balls"));
    for (const TextureFormatInfo& info : textureFormats()) {
        const std::string file = dir.file(std::string(info.name) + ".ktx");
        const std::vector<CompressedTexture> levels = levelsOf(image, info.format);
        const TextureFileResult bytes = textureFileBytes(TextureContainer::Ktx, {levels, false});
        test::writeFileText(file, std::string(bytes.bytes.begin(), bytes.bytes.end()));
        command += " " + test::shellQuoted(file);
        jobs.push_back({std::string(info.name), info.format, chainOf(image)});
    }
    const std::string output = test::outputOf(command + " 2>&1");
    const json results = json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array()) << output;
    ASSERT_EQ(results.size(), jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        SCOPED_TRACE(jobs[j].name);
        const json& r = results[j];
        ASSERT_FALSE(r.contains("error")) << r.dump();
        ASSERT_EQ(r["levels"].size(), jobs[j].chain.size());
        for (std::size_t i = 0; i < jobs[j].chain.size(); ++i) {
            const Image& source = jobs[j].chain[i];
            const std::vector<std::uint8_t> rgba =
                test::fromBase64(r["levels"][i]["rgba"].get<std::string>());
            ASSERT_EQ(rgba.size(), static_cast<std::size_t>(source.width) * source.height * 4);
            expectLevelWithin(jobs[j].format, sheetNamed("Balls"), i, source, rgba.data());
        }
    }
}

TEST(TextureMipmaps, SameLevelsForAnyThreadCount) {
    const Image image = test::drawSheet(sheetNamed("Transparent"));
    for (const TextureFormatInfo& info : textureFormats()) {
        SCOPED_TRACE(std::string(info.name));
        std::vector<CompressedTexture> alone;
        {
            test::ThreadLimit one(1);
            alone = levelsOf(image, info.format);
        }
        test::ThreadLimit many(8);
        const std::vector<CompressedTexture> shared = levelsOf(image, info.format);
        ASSERT_EQ(shared.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(shared[i].blocks, alone[i].blocks) << i;
        }
    }
}

// Counts the steps, and asks to stop once `cancelAfter` are done.
class Steps final : public WorkProgress {
  public:
    explicit Steps(std::size_t cancelAfter) : cancelAfter_(cancelAfter) {}

  private:
    void stepped() override {
        if (done() >= cancelAfter_) requestCancel();
    }
    std::size_t cancelAfter_;
};

TEST(TextureMipmaps, AstcStepsPerRowOfBlocksAndStopsBetweenThem) {
    // 300 rows: 75 rows of 4x4 blocks.
    const Image image = test::drawSheet({"Tall", 24, 300, test::mixedArt});
    struct Case {
        const char* name;
        bool mipmaps;
        std::size_t steps;
    };
    // The levels' heights 150, 75, 37, 18, 9, 4, 2, 1 give 38, 19, 10, 5, 3, 1, 1, 1 more.
    const Case cases[] = {{"OnePage", false, 75},
                          {"Mipmapped", true, 75 + 38 + 19 + 10 + 5 + 3 + 1 + 1 + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextureEncodeOptions options{TextureFormat::Astc4x4, TextureQuality::Fast, false,
                                           nullptr};
        Steps all(std::size_t(-1));
        TextureEncodeOptions counted = options;
        counted.progress = &all;
        const bool encoded = c.mipmaps ? encodeTextureLevels(image, counted, false).error.empty()
                                       : encodeTexture(image, counted).texture.has_value();
        ASSERT_TRUE(encoded);
        EXPECT_EQ(all.total(), c.steps);
        EXPECT_EQ(all.done(), c.steps);

        // Rows already under way on other threads end; none starts after the cancel.
        Steps cancelling(1);
        TextureEncodeOptions cancelled = options;
        cancelled.progress = &cancelling;
        const std::string error = c.mipmaps ? encodeTextureLevels(image, cancelled, false).error
                                            : encodeTexture(image, cancelled).error;
        EXPECT_EQ(error, "cancelled");
        EXPECT_LT(cancelling.done(), 75u);
    }
}

}  // namespace
}  // namespace vorlim
