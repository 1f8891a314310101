#include "app/qt/animation_preview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlim::qt {

namespace {

// A frame lasts at least this long, however high the rate: the timer cannot go faster anyway.
constexpr int kShortestFrameMs = 1;

}  // namespace

AnimationPreview::AnimationPreview(QWidget* parent) : QWidget(parent) {
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

void AnimationPreview::play(std::vector<QImage> frames, double framesPerSecond, bool loops) {
    timer_.stop();
    frames_ = std::move(frames);
    loops_ = loops;
    shown_ = 0;
    if (frames_.size() > 1 && std::isfinite(framesPerSecond) && framesPerSecond > 0) {
        const double ms = std::clamp(1000 / framesPerSecond, double{kShortestFrameMs}, 3.6e6);
        timer_.start(static_cast<int>(std::lround(ms)));
    }
    update();
}

void AnimationPreview::step() {
    if (frames_.empty()) return;
    if (shown_ + 1 < static_cast<int>(frames_.size())) {
        ++shown_;
    } else if (loops_) {
        shown_ = 0;
    } else {
        timer_.stop();
    }
    update();
}

void AnimationPreview::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    painter.setPen(QColor(100, 100, 100));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (frames_.empty()) return;
    const QImage& frame = frames_[static_cast<std::size_t>(shown_)];
    if (frame.isNull()) return;
    const QSize fitted = frame.size().scaled(size() - QSize(4, 4), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}

}  // namespace vorlim::qt
