#pragma once

#include <png.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/editor.h"
#include "image/image.h"
#include "support/test_files.h"

namespace vorlim::testing {

using test::TempDir;

inline Image solidImage(int width, int height, Rgba8 colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    return image;
}

// Written with libpng itself, so that these tests do not depend on the project's encoder.
inline bool writeTestPng(const std::string& path, const Image& image) {
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = static_cast<png_uint_32>(image.width);
    info.height = static_cast<png_uint_32>(image.height);
    info.format = PNG_FORMAT_RGBA;
    const bool ok =
        png_image_write_to_file(&info, path.c_str(), 0, image.pixels.data(),
                                static_cast<png_int_32>(image.rowBytes()), nullptr) != 0;
    png_image_free(&info);
    return ok;
}

inline bool writeTestPng(const std::string& path, int width, int height,
                         Rgba8 colour = {200, 100, 50, 255}) {
    return writeTestPng(path, solidImage(width, height, colour));
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Records every refresh in call order, e.g. "showProperties(-1)".
class RecordingViews : public EditorViews {
  public:
    std::vector<std::string> calls;

    void rebuildSpriteList() override { calls.push_back("rebuildSpriteList"); }
    void showProperties(int index) override {
        calls.push_back("showProperties(" + std::to_string(index) + ")");
    }
    void redrawCanvas() override { calls.push_back("redrawCanvas"); }
    void setDeleteEnabled(bool enabled) override {
        calls.push_back(std::string("setDeleteEnabled(") + (enabled ? "true" : "false") + ")");
    }
    void setUndoRedoEnabled(bool undoEnabled, bool redoEnabled) override {
        calls.push_back(std::string("setUndoRedoEnabled(") + (undoEnabled ? "true" : "false") +
                        "," + (redoEnabled ? "true" : "false") + ")");
        undoItemEnabled = undoEnabled;
        redoItemEnabled = redoEnabled;
    }

    bool undoItemEnabled = false;
    bool redoItemEnabled = false;
};

inline SpriteElement makeSprite(float x, float y, float width, float height, std::string sourcePath,
                                std::string name, std::uint8_t lockAspect = 1) {
    SpriteElement e;
    e.tag = 1;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.sourcePath = std::move(sourcePath);
    e.name = std::move(name);
    e.lockAspect = lockAspect;
    return e;
}

}  // namespace vorlim::testing
