// QtPlatform: the canvas zoom and the scroll position the zoom commands read and set.
#include <QScrollArea>
#include <QScrollBar>

#include "app/qt/canvas_widget.h"
#include "app/qt/qt_platform.h"

namespace vorlim::qt {

void QtPlatform::setCanvasZoom(int id, Zoom zoom) {
    const Control* control = find(id);
    if (auto* canvas = control ? qobject_cast<CanvasWidget*>(control->widget) : nullptr) {
        canvas->setZoom(zoom);
    }
}

ScrollView QtPlatform::scrollView(int id) const {
    const Control* control = find(id);
    auto* area = control ? qobject_cast<QScrollArea*>(control->widget) : nullptr;
    if (!area) return {};
    const QSize room = area->contentsRect().size();
    return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value(),
            area->viewport()->width(), area->viewport()->height(),
            ViewSpace{room.width(), room.height(), area->verticalScrollBar()->sizeHint().width()}};
}

void QtPlatform::setScrollPosition(int id, int x, int y) {
    const Control* control = find(id);
    auto* area = control ? qobject_cast<QScrollArea*>(control->widget) : nullptr;
    if (!area) return;
    area->horizontalScrollBar()->setValue(x);
    area->verticalScrollBar()->setValue(y);
}

}  // namespace vorlim::qt
