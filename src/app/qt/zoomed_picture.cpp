#include "app/qt/zoomed_picture.h"

#include <QPainter>

#include "canvas/zoomed_pixels.h"

namespace vorlim::qt {

namespace {

// The canvas picture is opaque; RGB32 is the format the backing store blits without converting.
void copyOpaque(const Image& picture, const PixelRect& rect, QImage& target) {
    for (int y = rect.top; y < rect.bottom(); ++y) {
        const std::uint8_t* src = picture.row(y) + static_cast<std::size_t>(rect.left) * 4;
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y)) + rect.left;
        for (int x = 0; x < rect.width; ++x, src += 4) {
            dst[x] = qRgb(src[0], src[1], src[2]);
        }
    }
}

PixelRect toPixelRect(const QRect& r) {
    return {r.left(), r.top(), r.width(), r.height()};
}

QRect toQRect(const PixelRect& r) {
    return r.empty() ? QRect() : QRect(r.left, r.top, r.width, r.height);
}

PixelWords wordsOf(const QImage& image) {
    return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
            image.height(), image.bytesPerLine() / 4};
}

}  // namespace

QRect ZoomedPicture::update(const Image& picture, const PixelRect& changed) {
    PixelRect rect = changed.intersected(boundsOf(picture));
    if (picture_.width() != picture.width || picture_.height() != picture.height) {
        picture_ = QImage(picture.width, picture.height, QImage::Format_RGB32);
        if (picture_.isNull()) return {};
        rect = boundsOf(picture);
        copyOpaque(picture, rect, picture_);
        resetReduced();
        return zoomedBounds();
    }
    if (rect.empty()) return {};
    copyOpaque(picture, rect, picture_);
    const QRect zoomed = toQRect(zoomedRectOf(rect, zoom_)).intersected(zoomedBounds());
    if (zoomed.isEmpty()) return {};
    if (!reduced_.isNull()) {
        // Tiles not made yet are made from the new picture once they come into view.
        for (int ty = zoomed.top() / kTileSide; ty <= zoomed.bottom() / kTileSide; ++ty) {
            for (int tx = zoomed.left() / kTileSide; tx <= zoomed.right() / kTileSide; ++tx) {
                if (!tileMade_[static_cast<std::size_t>(ty * tilesAcross_ + tx)]) continue;
                const QRect tile(tx * kTileSide, ty * kTileSide, kTileSide, kTileSide);
                const QRect part = tile.intersected(zoomed);
                showInto(reduced_, part, part.topLeft());
            }
        }
    }
    return zoomed;
}

void ZoomedPicture::setZoom(Zoom zoom) {
    if (zoom == zoom_) return;
    zoom_ = zoom;
    resetReduced();
}

QRect ZoomedPicture::zoomedBounds() const {
    return QRect(0, 0, zoomedLength(picture_.width(), zoom_),
                 zoomedLength(picture_.height(), zoom_));
}

void ZoomedPicture::resetReduced() {
    reduced_ = QImage();
    tileMade_.clear();
    tilesAcross_ = 0;
    if (!zoom_.reduces() || picture_.isNull()) return;
    const QRect bounds = zoomedBounds();
    reduced_ = QImage(bounds.size(), QImage::Format_RGB32);
    if (reduced_.isNull()) return;
    tilesAcross_ = (bounds.width() + kTileSide - 1) / kTileSide;
    const int tilesDown = (bounds.height() + kTileSide - 1) / kTileSide;
    tileMade_.assign(static_cast<std::size_t>(tilesAcross_ * tilesDown), false);
}

void ZoomedPicture::makeTiles(const QRect& rect) {
    for (int ty = rect.top() / kTileSide; ty <= rect.bottom() / kTileSide; ++ty) {
        for (int tx = rect.left() / kTileSide; tx <= rect.right() / kTileSide; ++tx) {
            const auto index = static_cast<std::size_t>(ty * tilesAcross_ + tx);
            if (tileMade_[index]) continue;
            const QRect tile = QRect(tx * kTileSide, ty * kTileSide, kTileSide, kTileSide)
                                   .intersected(zoomedBounds());
            showInto(reduced_, tile, tile.topLeft());
            tileMade_[index] = true;
        }
    }
}

void ZoomedPicture::showInto(QImage& target, const QRect& zoomedRect, QPoint at) const {
    auto* pixels = reinterpret_cast<std::uint32_t*>(target.scanLine(at.y())) + at.x();
    const MutablePixelWords out{pixels, target.width() - at.x(), target.height() - at.y(),
                                target.bytesPerLine() / 4};
    showZoomed(wordsOf(picture_), zoom_, toPixelRect(zoomedRect), out);
}

void ZoomedPicture::paint(QPainter& painter, const QRegion& region) {
    const QRect bounds = zoomedBounds();
    for (const QRect& rect : region) {
        const QRect inside = rect.intersected(bounds);
        if (inside.isEmpty()) continue;
        if (!zoom_.reduces() && !zoom_.magnifies()) {
            painter.drawImage(inside.topLeft(), picture_, inside);
        } else if (!reduced_.isNull()) {
            makeTiles(inside);
            painter.drawImage(inside.topLeft(), reduced_, inside);
        } else if (zoom_.magnifies()) {
            if (scratch_.width() < inside.width() || scratch_.height() < inside.height()) {
                scratch_ = QImage(inside.size().expandedTo(scratch_.size()), QImage::Format_RGB32);
                if (scratch_.isNull()) continue;
            }
            showInto(scratch_, inside, QPoint(0, 0));
            painter.drawImage(inside.topLeft(), scratch_, QRect(QPoint(0, 0), inside.size()));
        }
    }
}

}  // namespace vorlim::qt
