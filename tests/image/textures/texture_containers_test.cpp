// The container files read back: KTX2 by ktx-parse, DDS by a reader of its documented layout.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "image/textures/texture_containers.h"
#include "image/textures/texture_encode.h"
#include "image/textures/texture_files.h"
#include "image/textures/texture_sheets.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

using nlohmann::json;

CompressedTexture page(TextureFormat format, bool transparent, bool srgb) {
    const Image image = test::drawSheet(test::textureSheets()[transparent ? 3 : 1]);
    TextureEncodeResult result =
        encodeTexture(image, {format, TextureQuality::Fast, srgb, nullptr});
    EXPECT_TRUE(result.texture) << result.error;
    return std::move(*result.texture);
}

std::uint32_t fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 0x811c9dc5;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 0x01000193;
    return hash;
}

struct Ktx2Case {
    const char* name;
    TextureFormat format;
    bool transparent;
    bool srgb;
    bool premultiplied;
    std::uint32_t vkFormat;
    int colorModel;
    // Each sample's bit offset, bit length - 1 and channel with its qualifiers.
    std::vector<std::array<int, 3>> samples;
};

TEST(TextureContainers, KtxParseReadsEveryKtx2Form) {
    const std::string missing = test::enginesMissing();
    if (!missing.empty()) GTEST_SKIP() << missing << "; ktx-parse was not run";
    const std::vector<Ktx2Case> cases = {
        {"Astc4x4", TextureFormat::Astc4x4, true, false, false, 157, 162, {{0, 127, 0}}},
        {"Astc6x6Srgb", TextureFormat::Astc6x6, true, true, false, 166, 162, {{0, 127, 0}}},
        {"Astc8x8Premultiplied",
         TextureFormat::Astc8x8,
         true,
         false,
         true,
         171,
         162,
         {{0, 127, 0}}},
        {"Bc1Opaque", TextureFormat::Bc1, false, false, false, 131, 128, {{0, 63, 0}}},
        {"Bc1Alpha", TextureFormat::Bc1, true, true, false, 134, 128, {{0, 63, 1}}},
        {"Bc3", TextureFormat::Bc3, true, false, false, 137, 130, {{0, 63, 15}, {64, 63, 0}}},
        {"Bc3Srgb", TextureFormat::Bc3, true, true, true, 138, 130, {{0, 63, 0x8F}, {64, 63, 0}}},
        {"Bc7", TextureFormat::Bc7, true, false, false, 145, 134, {{0, 127, 0}}},
        {"Etc2Rgb", TextureFormat::Etc2, false, false, false, 147, 161, {{0, 63, 2}}},
        {"Etc2RgbaSrgb",
         TextureFormat::Etc2,
         true,
         true,
         false,
         152,
         161,
         {{0, 63, 0x8F}, {64, 63, 2}}},
    };
    test::TempDir dir;
    std::string command =
        "node " + test::shellQuoted((test::kReadersDir / "read-ktx2.mjs").string());
    std::vector<CompressedTexture> pages;
    for (const Ktx2Case& c : cases) {
        pages.push_back(page(c.format, c.transparent, c.srgb));
        const TextureFileResult file =
            textureFileBytes(TextureContainer::Ktx2, {{&pages.back(), 1}, c.premultiplied});
        ASSERT_TRUE(file.error.empty()) << file.error;
        const std::string path = dir.file(std::string(c.name) + ".ktx2");
        test::writeFileText(path, std::string(file.bytes.begin(), file.bytes.end()));
        command += " " + test::shellQuoted(path);
    }
    const std::string output = test::outputOf(command + " 2>&1");
    const json results = json::parse(output, nullptr, false);
    ASSERT_TRUE(results.is_array()) << output;
    ASSERT_EQ(results.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Ktx2Case& c = cases[i];
        const CompressedTexture& p = pages[i];
        const json& r = results[i];
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(r.contains("error")) << r.dump();
        const TextureFormatInfo& info = textureFormatInfo(c.format);
        EXPECT_EQ(r["vkFormat"], c.vkFormat);
        EXPECT_EQ(r["typeSize"], 1);
        EXPECT_EQ(r["pixelWidth"], p.width);
        EXPECT_EQ(r["pixelHeight"], p.height);
        EXPECT_EQ(r["pixelDepth"], 0);
        EXPECT_EQ(r["layerCount"], 0);
        EXPECT_EQ(r["faceCount"], 1);
        EXPECT_EQ(r["supercompressionScheme"], 0);
        ASSERT_EQ(r["levels"].size(), 1u);
        EXPECT_EQ(r["levels"][0]["byteLength"], p.blocks.size());
        EXPECT_EQ(r["levels"][0]["fnv1a"], fnv1a(p.blocks));
        const json& dfd = r["dfd"];
        EXPECT_EQ(dfd["colorModel"], c.colorModel);
        EXPECT_EQ(dfd["colorPrimaries"], 1);
        EXPECT_EQ(dfd["transferFunction"], c.srgb ? 2 : 1);
        EXPECT_EQ(dfd["flags"], c.premultiplied ? 1 : 0);
        EXPECT_EQ(dfd["texelBlockDimension"],
                  json::array({info.blockWidth - 1, info.blockHeight - 1, 0, 0}));
        EXPECT_EQ(dfd["bytesPlane"][0], p.blockBytes());
        ASSERT_EQ(dfd["samples"].size(), c.samples.size());
        for (std::size_t s = 0; s < c.samples.size(); ++s) {
            EXPECT_EQ(dfd["samples"][s]["bitOffset"], c.samples[s][0]);
            EXPECT_EQ(dfd["samples"][s]["bitLength"], c.samples[s][1]);
            EXPECT_EQ(dfd["samples"][s]["channelType"], c.samples[s][2]);
        }
        EXPECT_EQ(r["keyValue"]["KTXorientation"], "rd");
    }
}

using test::DdsHeader;
using test::le32;
using test::readDds;

TEST(TextureContainers, DdsHeadersSayTheFormatAndItsAlpha) {
    struct Case {
        const char* name;
        TextureFormat format;
        bool srgb;
        bool premultiplied;
        const char* fourCc;
        std::uint32_t dxgiFormat;  // 0: no DX10 header
        std::uint32_t alphaMode;
    };
    const Case cases[] = {
        {"Bc1", TextureFormat::Bc1, false, false, "DXT1", 0, 0},
        {"Bc3", TextureFormat::Bc3, false, false, "DXT5", 0, 0},
        {"Bc1Srgb", TextureFormat::Bc1, true, false, "DX10", 72, 1},
        {"Bc3Premultiplied", TextureFormat::Bc3, false, true, "DX10", 77, 2},
        {"Bc7", TextureFormat::Bc7, false, false, "DX10", 98, 1},
        {"Bc7Srgb", TextureFormat::Bc7, true, true, "DX10", 99, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompressedTexture p = page(c.format, true, c.srgb);
        const TextureFileResult file =
            textureFileBytes(TextureContainer::Dds, {{&p, 1}, c.premultiplied});
        ASSERT_TRUE(file.error.empty()) << file.error;
        const std::optional<DdsHeader> h = readDds(file.bytes);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->width, static_cast<std::uint32_t>(p.width));
        EXPECT_EQ(h->height, static_cast<std::uint32_t>(p.height));
        EXPECT_EQ(h->flags & 0x1007u, 0x1007u);  // caps, height, width, pixel format
        EXPECT_EQ(h->linearSize, p.blocks.size());
        EXPECT_EQ(h->pixelFlags, 0x4u);
        EXPECT_EQ(std::memcmp(&h->fourCc, c.fourCc, 4), 0);
        EXPECT_EQ(h->caps & 0x1000u, 0x1000u);
        EXPECT_EQ(h->extended, c.dxgiFormat != 0);
        if (h->extended) {
            EXPECT_EQ(h->dxgiFormat, c.dxgiFormat);
            EXPECT_EQ(h->dimension, 3u);
            EXPECT_EQ(h->arraySize, 1u);
            EXPECT_EQ(h->alphaMode, c.alphaMode);
        }
        ASSERT_EQ(file.bytes.size(), h->dataOffset + p.blocks.size());
        EXPECT_TRUE(
            std::equal(p.blocks.begin(), p.blocks.end(), file.bytes.begin() + h->dataOffset));
    }
}

TEST(TextureContainers, DdsRefusesTheFormatsItCannotName) {
    for (TextureFormat format : {TextureFormat::Astc4x4, TextureFormat::Etc2}) {
        const CompressedTexture p = page(format, false, false);
        const TextureFileResult file = textureFileBytes(TextureContainer::Dds, {{&p, 1}, false});
        EXPECT_TRUE(file.bytes.empty());
        EXPECT_NE(file.error.find(textureFormatInfo(format).name), std::string::npos) << file.error;
    }
}

TEST(TextureContainers, KtxHeaderNamesTheGlFormatAndPremultipliedAlpha) {
    const CompressedTexture p = page(TextureFormat::Etc2, true, false);
    const TextureFileResult file = textureFileBytes(TextureContainer::Ktx, {{&p, 1}, true});
    const std::vector<std::uint8_t>& b = file.bytes;
    ASSERT_GE(b.size(), 64u);
    EXPECT_EQ(le32(b, 12), 0x04030201u);
    EXPECT_EQ(le32(b, 16), 0u);       // glType
    EXPECT_EQ(le32(b, 28), 0x9278u);  // GL_COMPRESSED_RGBA8_ETC2_EAC
    EXPECT_EQ(le32(b, 32), 0x1908u);  // GL_RGBA
    EXPECT_EQ(le32(b, 36), static_cast<std::uint32_t>(p.width));
    EXPECT_EQ(le32(b, 40), static_cast<std::uint32_t>(p.height));
    EXPECT_EQ(le32(b, 56), 1u);  // levels
    const std::string keyValues(b.begin() + 64, b.begin() + 64 + le32(b, 60));
    EXPECT_NE(keyValues.find(std::string("KTXpremultipliedAlpha\0true", 26)), std::string::npos);
    const std::size_t levelAt = 64 + le32(b, 60);
    EXPECT_EQ(le32(b, levelAt), p.blocks.size());
}

}  // namespace
}  // namespace vorlim
