// Each encoder's pages decoded by a decoder we did not write: libsquish's for BC1 and BC3, the
// ASTC library's own command line for ASTC, and Chromium's WebGL for every format.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/long_work.h"
#include "image/codecs/image_codecs.h"
#include "image/textures/texture_checks.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_encode.h"
#include "image/textures/texture_sheets.h"
#include "support/engine_runs.h"
#include "support/test_files.h"
#include "support/thread_limit.h"

namespace vorlim {
namespace {

using nlohmann::json;
using test::boundOf;
using test::chromiumPath;
using test::expectWithin;
using test::fromBase64;

CompressedTexture encoded(const Image& image, TextureFormat format,
                          TextureQuality quality = TextureQuality::Medium) {
    TextureEncodeResult result = encodeTexture(image, {format, quality, false, nullptr});
    EXPECT_TRUE(result.texture) << result.error;
    return result.texture ? std::move(*result.texture) : CompressedTexture{};
}

void writeKtx(const CompressedTexture& texture, const std::string& path) {
    const TextureFileResult file = textureFileBytes(TextureContainer::Ktx, {{&texture, 1}, false});
    ASSERT_TRUE(file.error.empty()) << file.error;
    test::writeFileText(path, std::string(file.bytes.begin(), file.bytes.end()));
}

TEST(TextureEncode, SquishDecodesBc1AndBc3WithinTheirError) {
    for (const test::TextureSheet& sheet : test::textureSheets()) {
        const Image image = test::drawSheet(sheet);
        for (auto [format, flags] : {std::pair{TextureFormat::Bc1, squish::kDxt1},
                                     std::pair{TextureFormat::Bc3, squish::kDxt5}}) {
            const CompressedTexture page = encoded(image, format);
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(image.width) * image.height *
                                           4);
            squish::DecompressImage(rgba.data(), image.width, image.height, page.blocks.data(),
                                    flags);
            expectWithin(boundOf(format), sheet, image, rgba.data());
        }
    }
}

TEST(TextureEncode, AstcencDecodesAstcWithinItsError) {
    if (std::system("command -v astcenc >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "astcenc is not installed (apt-get install astcenc)";
    }
    test::TempDir dir;
    for (const test::TextureSheet& sheet : test::textureSheets()) {
        const Image image = test::drawSheet(sheet);
        for (TextureFormat format :
             {TextureFormat::Astc4x4, TextureFormat::Astc6x6, TextureFormat::Astc8x8}) {
            const std::optional<Image> decoded =
                test::decodedByAstcenc(encoded(image, format), dir.path().string());
            ASSERT_TRUE(decoded);
            ASSERT_EQ(decoded->width, image.width);
            ASSERT_EQ(decoded->height, image.height);
            expectWithin(boundOf(format), sheet, image, decoded->pixels.data());
        }
    }
}

TEST(TextureEncode, ChromiumDecodesEveryFormatWithinItsError) {
    std::string missing;
    const std::string chromium = chromiumPath(missing);
    if (chromium.empty()) GTEST_SKIP() << missing << "; the pages were not decoded in a browser";
    test::TempDir dir;
    struct Job {
        test::TextureSheet sheet;
        TextureFormat format;
        Image image;
    };
    std::vector<Job> jobs;
    std::string command = "node " +
                          test::shellQuoted((test::kReadersDir / "decode-texture.mjs").string()) +
                          " " + test::shellQuoted(chromium);
    for (const test::TextureSheet& sheet : test::textureSheets()) {
        const Image image = test::drawSheet(sheet);
        for (const TextureFormatInfo& info : textureFormats()) {
            // WebGL takes S3TC and BPTC pages only in whole blocks.
            const bool bc = info.format == TextureFormat::Bc1 ||
                            info.format == TextureFormat::Bc3 || info.format == TextureFormat::Bc7;
            if (bc && (image.width % 4 != 0 || image.height % 4 != 0)) continue;
            const std::string file = dir.file(sheet.name + "-" + std::string(info.name) + ".ktx");
            writeKtx(encoded(image, info.format), file);
            command += " " + test::shellQuoted(file);
            jobs.push_back({sheet, info.format, image});
        }
    }
    // ETC2's fast search tries the fewest alpha bases: opaque and clear blocks must be among them.
    const test::TextureSheet transparent = test::textureSheets()[3];
    const Image image = test::drawSheet(transparent);
    const std::string fast = dir.file("fast-etc2.ktx");
    writeKtx(encoded(image, TextureFormat::Etc2, TextureQuality::Fast), fast);
    command += " " + test::shellQuoted(fast);
    jobs.push_back({transparent, TextureFormat::Etc2, image});
    const std::string output = test::outputOf(command + " 2>&1");
    const json results = json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array()) << output;
    ASSERT_EQ(results.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const json& r = results[i];
        ASSERT_FALSE(r.contains("error")) << r.dump();
        const std::vector<std::uint8_t> rgba = fromBase64(r["rgba"].get<std::string>());
        ASSERT_EQ(rgba.size(),
                  static_cast<std::size_t>(jobs[i].image.width) * jobs[i].image.height * 4);
        expectWithin(boundOf(jobs[i].format), jobs[i].sheet, jobs[i].image, rgba.data());
    }
}

TEST(TextureEncode, SameBytesForAnyThreadCount) {
    const Image image = test::drawSheet(test::textureSheets()[3]);
    for (const TextureFormatInfo& info : textureFormats()) {
        SCOPED_TRACE(std::string(info.name));
        std::vector<std::uint8_t> alone;
        {
            test::ThreadLimit one(1);
            alone = encoded(image, info.format).blocks;
        }
        test::ThreadLimit many(8);
        EXPECT_EQ(encoded(image, info.format).blocks, alone);
    }
}

TEST(TextureEncode, OpaqueSheetsStayOpaqueAndAlphaIsKept) {
    // An opaque page has no alpha blocks, and a transparent one keeps them.
    const Image opaque = test::drawSheet(test::textureSheets()[2]);
    const Image transparent = test::drawSheet(test::textureSheets()[3]);
    const CompressedTexture rgb = encoded(opaque, TextureFormat::Etc2);
    const CompressedTexture rgba = encoded(transparent, TextureFormat::Etc2);
    EXPECT_FALSE(rgb.hasAlpha);
    EXPECT_EQ(rgb.blocks.size(), static_cast<std::size_t>(16 * 12 * 8));
    EXPECT_TRUE(rgba.hasAlpha);
    EXPECT_EQ(rgba.blocks.size(), static_cast<std::size_t>(10 * 9 * 16));
}

TEST(TextureEncode, CancelStopsTheWork) {
    struct Cancelled : WorkProgress {
        Cancelled() { requestCancel(); }
    } progress;
    const Image image = test::drawSheet(test::textureSheets()[2]);
    const TextureEncodeResult result =
        encodeTexture(image, {TextureFormat::Bc7, TextureQuality::Medium, false, &progress});
    EXPECT_FALSE(result.texture);
    EXPECT_EQ(result.error, "cancelled");
}

}  // namespace
}  // namespace vorlim
