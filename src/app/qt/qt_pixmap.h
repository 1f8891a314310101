#pragma once

#include <QImage>
#include <QPixmap>

#include "image/image.h"

namespace vorlim::qt {

inline QPixmap pixmapOf(const Image& image) {
    const QImage view(image.pixels.data(), image.width, image.height, image.width * 4,
                      QImage::Format_RGBA8888);
    return QPixmap::fromImage(view.copy());
}

}  // namespace vorlim::qt
