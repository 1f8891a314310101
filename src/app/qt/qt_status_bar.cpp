// The status bar of QtPlatform: a message on the left, then the document's name, the pointer,
// the canvas size and the zoom.
#include <QLabel>
#include <QStatusBar>

#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {

namespace {

constexpr int kMessageMilliseconds = 6000;

}  // namespace

void QtPlatform::makeStatusBar() {
    QStatusBar* bar = window_->statusBar();
    bar->setSizeGripEnabled(true);
    const auto addLabel = [&](StatusField field, int stretch, bool permanent) {
        auto* label = new QLabel(bar);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(6, 0, 6, 0);
        if (permanent) {
            bar->addPermanentWidget(label, stretch);
        } else {
            bar->addWidget(label, stretch);
        }
        statusLabels_[static_cast<int>(field)] = label;
    };
    addLabel(StatusField::Message, 1, false);
    addLabel(StatusField::Document, 0, true);
    addLabel(StatusField::Pointer, 0, true);
    addLabel(StatusField::CanvasSize, 0, true);
    addLabel(StatusField::Zoom, 0, true);
    bar->hide();
    messageTimer_.setSingleShot(true);
    messageTimer_.setInterval(kMessageMilliseconds);
    QLabel* message = statusLabels_[static_cast<int>(StatusField::Message)];
    QObject::connect(&messageTimer_, &QTimer::timeout, message, [message] { message->clear(); });
}

int QtPlatform::statusBarHeight() const {
    return window_ && !window_->statusBar()->isHidden() ? window_->statusBar()->sizeHint().height()
                                                        : 0;
}

void QtPlatform::setStatusBarVisible(bool visible) {
    if (!window_ || window_->statusBar()->isHidden() != visible) return;
    // The described inner area keeps its size: the window grows or shrinks by the bar, unless
    // it fills the screen, where the area gives the bar its room.
    const bool sized = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int barHeight = window_->statusBar()->sizeHint().height();
    window_->statusBar()->setVisible(visible);
    if (sized)
        window_->resize(window_->width(), window_->height() + (visible ? barHeight : -barHeight));
}

void QtPlatform::setStatusText(StatusField field, const std::string& text) {
    const auto it = statusLabels_.find(static_cast<int>(field));
    if (it == statusLabels_.end()) return;
    it->second->setText(toQString(text));
    if (field != StatusField::Message) return;
    if (text.empty()) {
        messageTimer_.stop();
    } else {
        messageTimer_.start();
    }
}

QString QtPlatform::statusText(StatusField field) const {
    const auto it = statusLabels_.find(static_cast<int>(field));
    return it == statusLabels_.end() ? QString() : it->second->text();
}

}  // namespace vorlim::qt
