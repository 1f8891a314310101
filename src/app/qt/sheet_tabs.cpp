#include "app/qt/sheet_tabs.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/qt/qt_pixmap.h"
#include "app/qt/qt_text.h"
#include "canvas/canvas_view.h"

namespace vorlim::qt {

namespace {

constexpr int kWheelNotch = 120;
constexpr int kDragStart = 4;         // screen pixels a press moves before it pans
constexpr int kSmallestOutlined = 4;  // frames smaller on screen show no outline
const QColor kOutline(255, 0, 255, 110);
const QColor kBackground(128, 128, 128);
const QColor kSelected(255, 128, 0);

QBrush checkerboard() {
    constexpr int kSquare = 8;
    static const QImage tile = [] {
        QImage squares(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
        squares.fill(QColor(204, 204, 204));
        QPainter painter(&squares);
        painter.fillRect(0, 0, kSquare, kSquare, QColor(240, 240, 240));
        painter.fillRect(kSquare, kSquare, kSquare, kSquare, QColor(240, 240, 240));
        return squares;
    }();
    return QBrush(tile);
}

double scaleOf(int step) {
    const Zoom zoom = kZoomSteps[step];
    return static_cast<double>(zoom.numerator) / zoom.denominator;
}

}  // namespace

SheetPage::SheetPage(std::function<void(int sprite)> onFrame, QWidget* parent)
    : QWidget(parent), onFrame_(std::move(onFrame)), zoomStep_(kActualSizeStep) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SheetPage::setSheet(const SheetPicture& sheet) {
    picture_ = sheet.picture ? qImageOf(*sheet.picture) : QImage();
    frames_ = sheet.frames;
    sprites_ = sheet.sprites;
    setZoomStep(zoomStep_, {});
    if (!fitted_ && isVisible()) {
        if (QScrollArea* area = scrollArea()) fitInto(area->viewport()->size());
    }
    update();
}

void SheetPage::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void SheetPage::setSelection(const std::vector<int>& sprites) {
    selection_ = sprites;
    std::sort(selection_.begin(), selection_.end());
    update();
}

void SheetPage::fitInto(QSize view) {
    if (picture_.isNull() || view.isEmpty()) return;
    fitted_ = true;
    int step = kActualSizeStep;
    while (step > 0 && (std::ceil(picture_.width() * scaleOf(step)) > view.width() ||
                        std::ceil(picture_.height() * scaleOf(step)) > view.height())) {
        --step;
    }
    setZoomStep(step, {});
}

QPoint SheetPage::frameCentre(int frame) const {
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames_.size()) return {};
    return onScreen(frames_[static_cast<std::size_t>(frame)]).center().toPoint();
}

QRectF SheetPage::onScreen(const PixelRect& rect) const {
    const double scale = scaleOf(zoomStep_);
    return {rect.left * scale, rect.top * scale, rect.width * scale, rect.height * scale};
}

QScrollArea* SheetPage::scrollArea() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    }
    return nullptr;
}

void SheetPage::setZoomStep(int step, QPointF anchor) {
    const double before = scaleOf(zoomStep_);
    zoomStep_ = step;
    const double scale = scaleOf(step);
    QScrollArea* area = scrollArea();
    const QPoint scrolled =
        area ? QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value())
             : QPoint();
    const QPointF inView = anchor - QPointF(scrolled);
    fitSize();
    if (area) {
        const QPointF kept = anchor / before * scale - inView;
        area->horizontalScrollBar()->setValue(static_cast<int>(std::lround(kept.x())));
        area->verticalScrollBar()->setValue(static_cast<int>(std::lround(kept.y())));
    }
    update();
}

void SheetPage::fitSize() {
    const double scale = scaleOf(zoomStep_);
    QSize size(static_cast<int>(std::ceil(picture_.width() * scale)),
               static_cast<int>(std::ceil(picture_.height() * scale)));
    if (QScrollArea* area = scrollArea()) size = size.expandedTo(area->maximumViewportSize());
    resize(size);
}

bool SheetPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) fitSize();
    return QWidget::eventFilter(watched, event);
}

void SheetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QScrollArea* area = scrollArea();
    if (!area) return;
    area->viewport()->installEventFilter(this);
    if (!fitted_) fitInto(area->viewport()->size());
    fitSize();
}

void SheetPage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, kBackground);
    if (picture_.isNull()) return;
    const double scale = scaleOf(zoomStep_);
    // Transparent parts of the sheet show as a checkerboard, its edge against the view's grey.
    const QRectF sheet(0, 0, picture_.width() * scale, picture_.height() * scale);
    painter.fillRect(sheet.intersected(QRectF(exposed)), checkerboard());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
    const QRectF source(exposed.x() / scale, exposed.y() / scale, exposed.width() / scale,
                        exposed.height() / scale);
    painter.drawImage(QRectF(exposed), picture_, source);
    painter.setBrush(Qt::NoBrush);
    if (outlined_) {
        painter.setPen(QPen(kOutline, 0));
        for (const PixelRect& frame : frames_) {
            const QRectF shown = onScreen(frame);
            if (shown.width() < kSmallestOutlined || shown.height() < kSmallestOutlined) continue;
            if (!shown.intersects(exposed)) continue;
            painter.drawRect(shown.adjusted(0, 0, -1, -1));
        }
    }
    painter.setPen(QPen(kSelected, 2));
    for (std::size_t i = 0; i < frames_.size() && i < sprites_.size(); ++i) {
        if (!std::binary_search(selection_.begin(), selection_.end(), sprites_[i])) continue;
        painter.drawRect(onScreen(frames_[i]).adjusted(-1, -1, 0, 0));
    }
}

void SheetPage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    pressed_ = event->button();
    pressedAt_ = last_ = event->position();
    panning_ = pressed_ == Qt::MiddleButton;
    if (panning_) setCursor(Qt::ClosedHandCursor);
}

void SheetPage::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ == Qt::NoButton) return;
    if (!panning_ && (event->position() - pressedAt_).manhattanLength() >= kDragStart) {
        panning_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    if (!panning_) return;
    // The page moves under the pointer: its own coordinates shift by what was scrolled.
    const QPointF moved = event->position() - last_;
    if (QScrollArea* area = scrollArea()) {
        const int dx = static_cast<int>(std::lround(moved.x()));
        const int dy = static_cast<int>(std::lround(moved.y()));
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - dx);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - dy);
    }
    last_ = mapFromGlobal(event->globalPosition());
}

void SheetPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != pressed_) return;
    const bool clicked = pressed_ == Qt::LeftButton && !panning_;
    pressed_ = Qt::NoButton;
    panning_ = false;
    unsetCursor();
    if (!clicked) return;
    const double scale = scaleOf(zoomStep_);
    const double x = event->position().x() / scale;
    const double y = event->position().y() / scale;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const PixelRect& f = frames_[i];
        if (x >= f.left && x < f.right() && y >= f.top && y < f.bottom()) {
            if (i < sprites_.size() && sprites_[i] >= 0 && onFrame_) onFrame_(sprites_[i]);
            return;
        }
    }
}

void SheetPage::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    const QPoint angle = event->angleDelta();
    wheelZoom_ += angle.y() != 0 ? angle.y() : angle.x();
    const int steps = wheelZoom_ / kWheelNotch;
    wheelZoom_ -= steps * kWheelNotch;
    int step = zoomStep_;
    for (int i = 0; i < std::abs(steps); ++i)
        step = steps > 0 ? zoomInStep(step) : zoomOutStep(step);
    if (step != zoomStep_) setZoomStep(step, event->position());
    event->accept();
}

SheetTabs::SheetTabs(std::function<void(int sprite)> onFrame, QWidget* parent)
    : QWidget(parent),
      onFrame_(std::move(onFrame)),
      note_(new QLabel(this)),
      outlines_(new QCheckBox(QStringLiteral("Frame outlines"), this)),
      tabs_(new QTabWidget(this)),
      figure_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(note_, 1);
    top->addWidget(outlines_);
    column->addLayout(top);
    column->addWidget(tabs_, 1);
    column->addWidget(figure_);
    note_->setWordWrap(true);
    outlines_->setChecked(true);
    tabs_->setDocumentMode(true);
    QObject::connect(outlines_, &QCheckBox::toggled, this, [this](bool on) {
        for (int tab = 0; tab < tabs_->count(); ++tab) page(tab)->setOutlined(on);
    });
    QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this] { showFigure(); });
}

SheetPage* SheetTabs::page(int tab) const {
    auto* area = qobject_cast<QScrollArea*>(tabs_->widget(tab));
    return area ? qobject_cast<SheetPage*>(area->widget()) : nullptr;
}

void SheetTabs::showSheets(const std::vector<SheetPicture>& sheets, const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    while (tabs_->count() > static_cast<int>(sheets.size())) {
        QWidget* last = tabs_->widget(tabs_->count() - 1);
        tabs_->removeTab(tabs_->count() - 1);
        delete last;
    }
    figures_.clear();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const int tab = static_cast<int>(i);
        if (tab == tabs_->count()) {
            auto* area = new QScrollArea;
            area->setBackgroundRole(QPalette::Dark);
            auto* sheetPage = new SheetPage(onFrame_, area);
            sheetPage->setOutlined(outlines_->isChecked());
            sheetPage->setSelection(selection_);
            area->setWidget(sheetPage);
            tabs_->addTab(area, {});
        }
        tabs_->setTabText(tab, toQString(sheets[i].caption));
        page(tab)->setSheet(sheets[i]);
        figures_.push_back(toQString(sheets[i].figure));
    }
    showFigure();
}

void SheetTabs::setSelection(const std::vector<int>& sprites) {
    selection_ = sprites;
    for (int tab = 0; tab < tabs_->count(); ++tab) page(tab)->setSelection(sprites);
}

void SheetTabs::showFigure() {
    const int tab = tabs_->currentIndex();
    figure_->setText(tab >= 0 && static_cast<std::size_t>(tab) < figures_.size() ? figures_[tab]
                                                                                 : QString());
}

}  // namespace vorlim::qt
