#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/gui_platform.h"
#include "app/qt/zoomed_picture.h"

class QAbstractScrollArea;

namespace vorlim::qt {

// Shows the canvas picture at its zoom from a kept copy and reports the pointer in canvas
// pixels. While the left button is down the widget holds the pointer grab, so moves and the
// release outside it (negative positions included) still arrive here.
//
// The view gestures stay in the widget: the middle button, or the left one while Space is held,
// drags the view; Shift+wheel scrolls it sideways (the plain wheel is the scroll area's).
// Ctrl+wheel and pinches become zoom events, the arrow keys nudge events.
class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    // An event of the canvas: its type, x, y and centre modifier filled in.
    using EventCallback = std::function<void(const Event& event)>;

    CanvasWidget(EventCallback onEvent, QWidget* parent);

    // Copies `changed` of `picture` and repaints only what that changes on screen; a picture of
    // another size replaces the kept copy whole.
    void present(const Image& picture, const PixelRect& changed);
    void setZoom(Zoom zoom);
    // The rubber band drawn over the picture, in canvas pixels; empty hides it.
    void setBand(const PixelRect& band);
    Zoom zoom() const { return picture_.zoom(); }
    // At canvas resolution, whatever the zoom.
    const QImage& shownPicture() const { return picture_.picture(); }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void raise(ControlEventType type, int x, int y, bool centre = false);
    void report(ControlEventType type, const QMouseEvent& event);
    void zoomAt(bool in, QPointF position, int steps);
    void scrollBy(int dx, int dy);
    void updateCursor();
    QAbstractScrollArea* scrollArea() const;

    EventCallback onEvent_;
    ZoomedPicture picture_;
    bool leftDown_ = false;  // a press the editor was told of
    Qt::MouseButton panButton_ = Qt::NoButton;
    QPointF panLast_;
    bool spaceHeld_ = false;
    bool nudging_ = false;
    QRect band_;         // in canvas pixels
    int wheelZoom_ = 0;  // Ctrl+wheel angle not yet turned into a step
    double pinch_ = 0;   // likewise for a pinch
};

}  // namespace vorlim::qt
