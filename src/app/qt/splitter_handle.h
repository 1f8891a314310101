#pragma once

#include <QWidget>
#include <functional>

#include "app/gui_platform.h"

namespace vorlim::qt {

// The handle between the side panel and the canvas area: a press, the moves while it is held
// and the release, with the pointer's x in the parent's coordinates.
class SplitterHandle : public QWidget {
    Q_OBJECT
  public:
    using Callback = std::function<void(ControlEventType type, int x)>;
    SplitterHandle(Callback onDrag, QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void report(ControlEventType type, const QMouseEvent& event);

    Callback onDrag_;
    bool dragging_ = false;
};

}  // namespace vorlim::qt
