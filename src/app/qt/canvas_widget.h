#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/gui_platform.h"

namespace vorlim::qt {

// Shows the canvas picture 1:1 from a kept copy and reports the pointer in canvas pixels.
// While the left button is down the widget holds the pointer grab, so moves and the release
// outside it (negative positions included) still arrive here.
class CanvasWidget : public QWidget {
    Q_OBJECT
  public:
    using EventCallback = std::function<void(ControlEventType type, int x, int y, bool centre)>;

    CanvasWidget(EventCallback onEvent, QWidget* parent);

    // Copies `changed` of `picture` and repaints only that region; a picture of another size
    // replaces the kept copy whole.
    void present(const Image& picture, const PixelRect& changed);
    const QImage& shownPicture() const { return shown_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void report(ControlEventType type, const QMouseEvent& event);

    EventCallback onEvent_;
    QImage shown_;
};

}  // namespace vorlim::qt
