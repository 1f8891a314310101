#pragma once

#include <QImage>
#include <QPixmap>

#include "image/image.h"

namespace vorlim::qt {

// A copy of the picture's pixels; a null image for an empty picture.
inline QImage qImageOf(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    return view.copy();
}

inline QPixmap pixmapOf(const Image& image) {
    return QPixmap::fromImage(qImageOf(image));
}

}  // namespace vorlim::qt
