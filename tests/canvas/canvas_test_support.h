#pragma once

#include <memory>
#include <string>

#include "canvas/canvas_render.h"

namespace vorlim::testing_support {

inline std::shared_ptr<const Image> solidImage(int width, int height, Rgba8 colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    }
    return std::make_shared<const Image>(std::move(image));
}

inline SpriteElement sprite(float x, float y, float width, float height,
                            const std::string& path = "missing.png", bool selected = false) {
    SpriteElement e;
    e.tag = 1;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.sourcePath = path;
    e.selected = selected ? 1 : 0;
    return e;
}

inline Image paintedCanvas(const Document& doc) {
    Image picture;
    paintCanvas(doc, picture, {0, 0, doc.canvasWidth, doc.canvasHeight});
    return picture;
}

}  // namespace vorlim::testing_support
