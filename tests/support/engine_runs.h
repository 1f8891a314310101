#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/image.h"

// What the tests that run the engines' own code (under Node, in a browser) share.
namespace vorlim::test {

inline const std::filesystem::path kReadersDir = VORLIM_READERS_DIR;

inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What `command` prints on its standard output.
inline std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Why the engines cannot be run here, or empty when they can.
inline std::string enginesMissing() {
    if (std::system("node --version >/dev/null 2>&1") != 0) return "Node.js is not installed";
    if (!std::filesystem::is_directory(kReadersDir / "node_modules")) {
        return "the engine readers are not installed (npm ci in tests/readers)";
    }
    return {};
}

// Every pixel different and opaque, inside a transparent margin of `margin` pixels on the left
// and top.
inline Image patterned(int width, int height, int margin, int seed) {
    Image image = *Image::create(width + margin, height + margin);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x + margin, y + margin,
                           Rgba8{static_cast<std::uint8_t>(x * 7 + seed),
                                 static_cast<std::uint8_t>(y * 5 + seed * 3),
                                 static_cast<std::uint8_t>(seed * 40 + x + y), 255});
        }
    }
    return image;
}

}  // namespace vorlim::test
