#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "image/codecs/image_codecs.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_format.h"
#include "image/textures/texture_sheets.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

// How close each format's decoded pages must come, and the browser that decodes them.
namespace vorlim::test {

// The least each format keeps of the sheets, in dB: well under what it reaches, far over what
// a block read wrongly gives.
struct Bound {
    TextureFormat format;
    double rgb;
    double alpha;
};

constexpr Bound kBounds[] = {
    {TextureFormat::Astc4x4, 37, 38}, {TextureFormat::Astc6x6, 29, 28},
    {TextureFormat::Astc8x8, 26, 25}, {TextureFormat::Bc1, 32, 0},
    {TextureFormat::Bc3, 30, 36},     {TextureFormat::Bc7, 37, 34},
    {TextureFormat::Etc2, 31, 40},
};

inline void expectWithin(const Bound& bound, const test::TextureSheet& sheet, const Image& image,
                         const std::uint8_t* decoded) {
    SCOPED_TRACE(std::string(textureFormatInfo(bound.format).name) + " " + sheet.name);
    const PageQuality q = measure(image, decoded, bound.format == TextureFormat::Bc1 ? 128 : 1);
    if (std::getenv("VORLIM_PRINT_PSNR")) {
        std::printf("%-10s %-12s rgb %6.2f alpha %6.2f\n",
                    textureFormatInfo(bound.format).name.data(), sheet.name.c_str(), q.rgbPsnr,
                    q.alphaPsnr);
    }
    EXPECT_GE(q.rgbPsnr, bound.rgb);
    if (bound.format == TextureFormat::Bc1) {
        // One bit of alpha: cut at half.
        EXPECT_LE(q.worstAlpha, 128);
    } else {
        EXPECT_GE(q.alphaPsnr, bound.alpha);
    }
}

inline const Bound& boundOf(TextureFormat format) {
    for (const Bound& b : kBounds) {
        if (b.format == format) return b;
    }
    return kBounds[0];
}

inline std::string chromiumPath(std::string& missing) {
    missing = enginesMissing();
    if (!missing.empty()) return {};
    std::string path = outputOf("command -v chromium 2>/dev/null");
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    if (path.empty()) missing = "Chromium is not installed (apt-get install chromium)";
    return path;
}

inline std::vector<std::uint8_t> fromBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (v < 0) continue;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    return out;
}

// An ASTC page written as KTX into `folder` and decoded by Debian's astcenc; none when either
// step fails.
inline std::optional<Image> decodedByAstcenc(const CompressedTexture& page,
                                             const std::string& folder) {
    const TextureFileResult file = textureFileBytes(TextureContainer::Ktx, {{&page, 1}, false});
    if (!file.error.empty()) return std::nullopt;
    const std::string ktx = folder + "/page.ktx", png = folder + "/page.png";
    writeFileText(ktx, std::string(file.bytes.begin(), file.bytes.end()));
    const std::string command =
        "astcenc -dl " + shellQuoted(ktx) + " " + shellQuoted(png) + " >/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return decodeImage(readFileBytes(png));
}

}  // namespace vorlim::test
