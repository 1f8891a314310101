#include "app/qt/canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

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

bool centreModifierHeld(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::AltModifier | Qt::ControlModifier);
}

}  // namespace

CanvasWidget::CanvasWidget(EventCallback onEvent, QWidget* parent)
    : QWidget(parent), onEvent_(std::move(onEvent)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button are reported too; the editor ignores them while idle.
    setMouseTracking(true);
}

void CanvasWidget::present(const Image& picture, const PixelRect& changed) {
    PixelRect rect = changed.intersected(boundsOf(picture));
    if (shown_.width() != picture.width || shown_.height() != picture.height) {
        shown_ = QImage(picture.width, picture.height, QImage::Format_RGB32);
        if (shown_.isNull()) return;
        rect = boundsOf(picture);
        update();
    }
    if (rect.empty()) return;
    copyOpaque(picture, rect, shown_);
    update(QRect(rect.left, rect.top, rect.width, rect.height));
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect pictureRect = shown_.rect();
    for (const QRect& rect : event->region()) {
        const QRect inside = rect.intersected(pictureRect);
        if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), shown_, inside);
    }
    // Beyond the picture (a view larger than the canvas) the area's background shows.
    const QRegion outside = event->region().subtracted(QRegion(pictureRect));
    for (const QRect& rect : outside) painter.fillRect(rect, palette().window());
}

void CanvasWidget::report(ControlEventType type, const QMouseEvent& event) {
    const QPointF position = event.position();
    onEvent_(type, static_cast<int>(std::floor(position.x())),
             static_cast<int>(std::floor(position.y())), centreModifierHeld(event.modifiers()));
}

// A double click's second press reaches mousePressEvent through QWidget's default
// mouseDoubleClickEvent, so it starts a drag like any press.
void CanvasWidget::mousePressEvent(QMouseEvent* event) {
    report(event->button() == Qt::LeftButton ? ControlEventType::LeftButtonDown
                                             : ControlEventType::Other,
           *event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    report(ControlEventType::MouseMove, *event);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    report(event->button() == Qt::LeftButton ? ControlEventType::LeftButtonUp
                                             : ControlEventType::Other,
           *event);
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
    const QPointF position = event->position();
    onEvent_(ControlEventType::Other, static_cast<int>(std::floor(position.x())),
             static_cast<int>(std::floor(position.y())), centreModifierHeld(event->modifiers()));
    event->ignore();  // the scroll area scrolls
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
    onEvent_(ControlEventType::Other, 0, 0, false);
    QWidget::keyPressEvent(event);
}

}  // namespace vorlim::qt
