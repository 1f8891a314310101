#pragma once

#include <QImage>
#include <QRegion>
#include <vector>

#include "canvas/canvas_view.h"
#include "image/image.h"

class QPainter;

namespace vorlim::qt {

// The canvas picture as the canvas shows it. The picture itself is kept at canvas resolution;
// a reduced showing is kept too, made tile by tile as tiles come into view and mended where the
// picture changes; a magnified one is made afresh for each painted rect, which costs no more
// than the screen pixels painted. So neither a zoom change nor a drag step scales more than
// what is visible or changed.
class ZoomedPicture {
  public:
    // Takes over `changed` of `picture` (a picture of another size replaces the kept one whole)
    // and returns the zoomed pixels that now differ.
    QRect update(const Image& picture, const PixelRect& changed);
    void setZoom(Zoom zoom);
    Zoom zoom() const { return zoom_; }

    // The kept picture at canvas resolution.
    const QImage& picture() const { return picture_; }
    QRect zoomedBounds() const;

    // Paints `region` (zoomed pixels) of the showing; the part beyond it is left to the caller.
    void paint(QPainter& painter, const QRegion& region);

  private:
    static constexpr int kTileSide = 128;

    void resetReduced();
    void makeTiles(const QRect& rect);
    void showInto(QImage& target, const QRect& zoomedRect, QPoint at) const;

    QImage picture_;
    Zoom zoom_;
    QImage reduced_;
    std::vector<bool> tileMade_;
    int tilesAcross_ = 0;
    QImage scratch_;
};

}  // namespace vorlim::qt
