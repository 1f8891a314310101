// The message box of QtPlatform that shows pictures under its text (the sheets of a build).
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/qt/main_window.h"
#include "app/qt/qt_pixmap.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {

namespace {

constexpr int kShownSide = 560;  // the scrolled view of the pictures, at most

}  // namespace

void QtPlatform::showPictures(const std::string& title, const std::string& text,
                              const std::vector<Image>& pictures) {
    QString body = toQString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, toQString(title), body, QMessageBox::Ok, window_.get());
    box.setTextFormat(Qt::PlainText);
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    int width = 0;
    int height = 0;
    for (const Image& picture : pictures) {
        auto* label = new QLabel;
        label->setPixmap(pixmapOf(picture));
        column->addWidget(label);
        width = std::max(width, picture.width);
        height += picture.height + column->spacing();
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setMinimumSize(std::min(width + 30, kShownSide), std::min(height + 30, kShownSide));
    // Under the text and above the OK button, across the whole box.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        auto* buttons = box.findChild<QDialogButtonBox*>();
        if (buttons) grid->removeWidget(buttons);
        const int row = grid->rowCount();
        grid->addWidget(scroll, row, 0, 1, grid->columnCount());
        if (buttons) grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
    }
    runMessageBox(box);
}

}  // namespace vorlim::qt
