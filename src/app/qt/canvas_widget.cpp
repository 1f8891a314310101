#include "app/qt/canvas_widget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace vorlim::qt {
namespace {

constexpr int kWheelNotch = 120;     // angle units of one wheel step
constexpr double kPinchStep = 0.25;  // pinch scale change worth one zoom step
constexpr int kNudgeStep = 1;
constexpr int kLargeNudgeStep = 16;

bool centreModifierHeld(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::AltModifier | Qt::ControlModifier);
}

int floored(double value) {
    return static_cast<int>(std::floor(value));
}

}  // namespace

CanvasWidget::CanvasWidget(EventCallback onEvent, QWidget* parent)
    : QWidget(parent), onEvent_(std::move(onEvent)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button are reported too; the editor ignores them while idle.
    setMouseTracking(true);
    // A click gives the canvas the keyboard, for the arrow keys and Space.
    setFocusPolicy(Qt::ClickFocus);
}

void CanvasWidget::present(const Image& picture, const PixelRect& changed) {
    const QRect before = picture_.zoomedBounds();
    const QRect repaint = picture_.update(picture, changed);
    if (picture_.zoomedBounds() != before) {
        update();
    } else if (!repaint.isEmpty()) {
        update(repaint);
    }
}

void CanvasWidget::setZoom(Zoom zoom) {
    if (zoom == picture_.zoom()) return;
    picture_.setZoom(zoom);
    update();
}

void CanvasWidget::setBand(const PixelRect& band) {
    const QRect next = band.empty() ? QRect() : QRect(band.left, band.top, band.width, band.height);
    if (next == band_) return;
    const auto onScreen = [this](const QRect& r) {
        const Zoom zoom = picture_.zoom();
        return QRect(zoomedLength(r.left(), zoom), zoomedLength(r.top(), zoom),
                     zoomedLength(r.width(), zoom) + 1, zoomedLength(r.height(), zoom) + 1)
            .adjusted(-1, -1, 1, 1);
    };
    if (!band_.isNull()) update(onScreen(band_));
    band_ = next;
    if (!band_.isNull()) update(onScreen(band_));
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    picture_.paint(painter, event->region());
    // Beyond the picture (a view larger than the canvas) the area's background shows.
    const QRegion outside = event->region().subtracted(QRegion(picture_.zoomedBounds()));
    for (const QRect& rect : outside) painter.fillRect(rect, palette().window());
    if (!band_.isNull()) {
        const Zoom zoom = picture_.zoom();
        const QRect screen(zoomedLength(band_.left(), zoom), zoomedLength(band_.top(), zoom),
                           zoomedLength(band_.width(), zoom), zoomedLength(band_.height(), zoom));
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(screen);
    }
}

void CanvasWidget::raise(ControlEventType type, int x, int y, bool centre) {
    Event event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.centreModifier = centre;
    onEvent_(event);
}

void CanvasWidget::report(ControlEventType type, const QMouseEvent& event) {
    const QPointF position = event.position();
    const Zoom zoom = picture_.zoom();
    Event reported;
    reported.type = type;
    reported.x = canvasPixelAt(floored(position.x()), 0, zoom);
    reported.y = canvasPixelAt(floored(position.y()), 0, zoom);
    reported.centreModifier = centreModifierHeld(event.modifiers());
    reported.addModifier = (event.modifiers() & Qt::ControlModifier) != 0;
    onEvent_(reported);
}

QAbstractScrollArea* CanvasWidget::scrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    }
    return nullptr;
}

void CanvasWidget::zoomAt(bool in, QPointF position, int steps) {
    QPoint view(floored(position.x()), floored(position.y()));
    if (QAbstractScrollArea* area = scrollArea()) view = mapTo(area->viewport(), view);
    for (int i = 0; i < steps; ++i) {
        raise(in ? ControlEventType::ZoomIn : ControlEventType::ZoomOut, view.x(), view.y());
    }
}

void CanvasWidget::scrollBy(int dx, int dy) {
    QAbstractScrollArea* area = scrollArea();
    if (!area) return;
    if (dx != 0) area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() + dx);
    if (dy != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + dy);
}

void CanvasWidget::updateCursor() {
    if (panButton_ != Qt::NoButton) {
        setCursor(Qt::ClosedHandCursor);
    } else if (spaceHeld_) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

// A double click's second press reaches mousePressEvent through QWidget's default
// mouseDoubleClickEvent, so it starts a drag like any press.
void CanvasWidget::mousePressEvent(QMouseEvent* event) {
    if (panButton_ != Qt::NoButton) return;
    const bool left = event->button() == Qt::LeftButton;
    if (!leftDown_ && (event->button() == Qt::MiddleButton || (left && spaceHeld_))) {
        panButton_ = event->button();
        panLast_ = event->globalPosition();
        updateCursor();
        return;
    }
    if (left) leftDown_ = true;
    report(left ? ControlEventType::LeftButtonDown : ControlEventType::Other, *event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    if (panButton_ != Qt::NoButton) {
        const QPointF moved = event->globalPosition() - panLast_;
        panLast_ = event->globalPosition();
        scrollBy(-qRound(moved.x()), -qRound(moved.y()));
        return;
    }
    report(ControlEventType::MouseMove, *event);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (panButton_ != Qt::NoButton) {
        if (event->button() == panButton_) {
            panButton_ = Qt::NoButton;
            updateCursor();
        }
        return;
    }
    const bool left = event->button() == Qt::LeftButton;
    if (left) leftDown_ = false;
    report(left ? ControlEventType::LeftButtonUp : ControlEventType::Other, *event);
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers() & Qt::ControlModifier) {
        wheelZoom_ += delta;
        const int steps = wheelZoom_ / kWheelNotch;
        wheelZoom_ -= steps * kWheelNotch;
        zoomAt(steps > 0, event->position(), std::abs(steps));
        event->accept();
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // As far as the plain wheel scrolls down.
        const QAbstractScrollArea* area = scrollArea();
        const int step = area ? area->horizontalScrollBar()->singleStep() : 0;
        scrollBy(-delta * QApplication::wheelScrollLines() * step / kWheelNotch, 0);
        event->accept();
    } else {
        raise(ControlEventType::Other, 0, 0);
        event->ignore();  // the scroll area scrolls
    }
}

bool CanvasWidget::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::BeginNativeGesture) pinch_ = 0;
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        pinch_ += gesture->value();
        const double steps = std::trunc(pinch_ / kPinchStep);
        pinch_ -= steps * kPinchStep;
        zoomAt(steps > 0, gesture->position(), static_cast<int>(std::fabs(steps)));
    }
    event->accept();
    return true;
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            spaceHeld_ = true;
            updateCursor();
        }
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        raise(ControlEventType::DeleteKey, 0, 0);
        return;
    }
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = modifiers == Qt::ShiftModifier ? kLargeNudgeStep : kNudgeStep;
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -step;
            break;
        case Qt::Key_Right:
            dx = step;
            break;
        case Qt::Key_Up:
            dy = -step;
            break;
        case Qt::Key_Down:
            dy = step;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    nudging_ = true;
    raise(ControlEventType::Nudge, dx, dy);
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
        case Qt::Key_Space:
            spaceHeld_ = false;
            updateCursor();
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (nudging_) {
                nudging_ = false;
                raise(ControlEventType::NudgeEnd, 0, 0);
            }
            break;
        default:
            QWidget::keyReleaseEvent(event);
    }
}

void CanvasWidget::focusOutEvent(QFocusEvent* event) {
    spaceHeld_ = false;
    updateCursor();
    // The release goes to whatever has the focus now; the press still ends here.
    if (nudging_) {
        nudging_ = false;
        raise(ControlEventType::NudgeEnd, 0, 0);
    }
    QWidget::focusOutEvent(event);
}

}  // namespace vorlim::qt
