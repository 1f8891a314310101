/*
 * Shows a picture stretched by its 9-slice borders in a dialog that the user can resize. The
 * widget keeps its own copy of the picture and stretches it afresh from the original on each
 * paint, so repeated resizing never adds up losses. Each resize also goes out through the
 * `resized` callback, which the dialog uses to keep a size label up to date.
 */
#include "app/qt/nine_slice_preview.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"
#include "document/nine_slice_stretch.h"

namespace vorlim::qt {

namespace {

constexpr int kCheckerSide = 8;
constexpr int kLargestStart = 640;  // the preview's side at first, at most
constexpr int kSmallest = 8;        // a side the user can still grab and see

QString sizeText(const QSize& size) {
    return QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height());
}

}  // namespace

NineSlicePreview::NineSlicePreview(Image picture, const AtlasInsets& borders, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), borders_(borders) {
    setObjectName(QStringLiteral("nineSlicePreview"));
    setMinimumSize(kSmallest, kSmallest);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Twice the picture's size, with each side capped on its own: a picture of 100 x 400 asks for 200
// x 640, so the hint need not keep the proportions.
QSize NineSlicePreview::sizeHint() const {
    return {std::min(picture_.width * 2, kLargestStart),
            std::min(picture_.height * 2, kLargestStart)};
}

// When the stretch yields nothing, the result is a default Image; paintEvent tests its width for 0
// and then leaves just the checker board.
Image NineSlicePreview::stretched() const {
    std::optional<Image> image = stretchNineSlice(picture_, borders_, width(), height());
    return image ? std::move(*image) : Image{};
}

void NineSlicePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resized) resized(size());
}

void NineSlicePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int y = 0; y < height(); y += kCheckerSide) {
        for (int x = 0; x < width(); x += kCheckerSide) {
            // x and y are multiples of 8, so the sum counts squares: (8, 0) gives 1, dark, and (8,
            // 8) gives 2, light.
            const bool light = ((x + y) / kCheckerSide) % 2 == 0;
            painter.fillRect(x, y, kCheckerSide, kCheckerSide,
                             light ? QColor(220, 220, 220) : QColor(180, 180, 180));
        }
    }
    const Image image = stretched();
    if (image.width == 0) return;
    // The QImage borrows the pixels without copying them, so `image` must stay alive until
    // drawImage has returned.
    const QImage view(image.pixels.data(), image.width, image.height,
                      static_cast<qsizetype>(image.rowBytes()), QImage::Format_RGBA8888);
    painter.drawImage(0, 0, view);
}

void QtPlatform::showNineSlicePreview(const std::string& title, const Image& picture,
                                      const AtlasInsets& borders) {
    QDialog dialog(window_.get());
    dialog.setWindowTitle(toQString(title));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* preview = new NineSlicePreview(picture, borders, &dialog);
    auto* size = new QLabel(&dialog);
    size->setObjectName(QStringLiteral("nineSliceSize"));
    layout->addWidget(preview, 1);
    layout->addWidget(size);
    // The label follows the preview as its corner is dragged.
    preview->resized = [size](QSize shown) { size->setText(sizeText(shown)); };
    // The first resize event comes as the dialog is shown, after `resized` has been set, so the
    // label has its text from the start.
    runDialog(dialog);
}

}  // namespace vorlim::qt
