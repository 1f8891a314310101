#include "app/qt/splitter_handle.h"

#include <QMouseEvent>
#include <cmath>

namespace vorlim::qt {

SplitterHandle::SplitterHandle(Callback onDrag, QWidget* parent)
    : QWidget(parent), onDrag_(std::move(onDrag)) {
    setCursor(Qt::SplitHCursor);
}

void SplitterHandle::report(ControlEventType type, const QMouseEvent& event) {
    const QPointF inParent = mapToParent(event.position());
    onDrag_(type, static_cast<int>(std::floor(inParent.x())));
}

void SplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    report(ControlEventType::LeftButtonDown, *event);
}

void SplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) report(ControlEventType::MouseMove, *event);
}

void SplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    report(ControlEventType::LeftButtonUp, *event);
}

}  // namespace vorlim::qt
