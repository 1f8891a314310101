#include "app/qt/animation_preview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlim::qt {

namespace {

// A frame lasts at least this long, however high the rate: the timer cannot go faster anyway.
constexpr int kShortestFrameMs = 1;
constexpr int kReadoutHeight = 16;

}  // namespace

AnimationPreview::AnimationPreview(QWidget* parent) : QWidget(parent) {
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

void AnimationPreview::play(std::vector<QImage> frames, double framesPerSecond, bool loops) {
    timer_.stop();
    frames_ = std::move(frames);
    loops_ = loops;
    framesPerSecond_ = framesPerSecond;
    shown_ = 0;
    interval_ = 0;
    if (frames_.size() > 1 && std::isfinite(framesPerSecond) && framesPerSecond > 0) {
        const double ms = std::clamp(1000 / framesPerSecond, double{kShortestFrameMs}, 3.6e6);
        interval_ = static_cast<int>(std::lround(ms));
        timer_.start(interval_);
    }
    update();
}

void AnimationPreview::setPaused(bool paused) {
    if (paused || interval_ == 0) {
        timer_.stop();
        return;
    }
    if (!loops_ && shown_ + 1 == static_cast<int>(frames_.size())) {
        shown_ = 0;
        update();
    }
    timer_.start(interval_);
}

void AnimationPreview::stepBy(int frames) {
    timer_.stop();
    const int count = static_cast<int>(frames_.size());
    if (count == 0) return;
    shown_ = ((shown_ + frames) % count + count) % count;
    update();
}

QString AnimationPreview::readout() const {
    if (frames_.empty()) return {};
    return QStringLiteral("%1 / %2, %3 fps")
        .arg(shown_ + 1)
        .arg(frames_.size())
        .arg(framesPerSecond_, 0, 'g', 4);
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
    if (!frame.isNull()) {
        const QSize fitted = frame.size().scaled(size() - QSize(4, 4), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                           fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame);
    }
    // The readout on a dark strip, legible over any frame.
    const QRect strip(1, height() - kReadoutHeight - 1, width() - 2, kReadoutHeight);
    painter.fillRect(strip, QColor(0, 0, 0, 140));
    painter.setPen(Qt::white);
    painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, readout());
}

}  // namespace vorlim::qt
