// The message box of QtPlatform that shows sheets under its text (those of a build), and the
// sheet view's sheets.
#include <QDialogButtonBox>
#include <QGridLayout>
#include <algorithm>

#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"
#include "app/qt/sheet_tabs.h"

namespace vorlim::qt {

namespace {

constexpr int kShownWidth = 720;  // the sheets' part of the box, at most
constexpr int kShownHeight = 560;
constexpr int kLeastWidth = 420;
constexpr int kLeastHeight = 320;
constexpr int kRoom = 40;  // beside a sheet shown whole: the tab bar, the figure

}  // namespace

void QtPlatform::showPictures(const std::string& title, const std::string& text,
                              const std::vector<SheetPicture>& sheets) {
    QString body = toQString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::NoIcon, toQString(title), body, QMessageBox::Ok, window_.get());
    box.setTextFormat(Qt::PlainText);
    auto* shown = new SheetTabs({}, nullptr);
    shown->setObjectName(QStringLiteral("builtSheets"));
    shown->showSheets(sheets, {});
    int width = 0;
    int height = 0;
    for (const SheetPicture& sheet : sheets) {
        if (!sheet.picture) continue;
        width = std::max(width, sheet.picture->width);
        height = std::max(height, sheet.picture->height);
    }
    // Room to zoom in on a small sheet, and a large one shown in part.
    shown->setMinimumSize(std::clamp(width + kRoom, kLeastWidth, kShownWidth),
                          std::clamp(height + 2 * kRoom, kLeastHeight, kShownHeight));
    // Under the text and above the OK button, across the whole box.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        auto* buttons = box.findChild<QDialogButtonBox*>();
        if (buttons) grid->removeWidget(buttons);
        const int row = grid->rowCount();
        grid->addWidget(shown, row, 0, 1, grid->columnCount());
        if (buttons) grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
    }
    runMessageBox(box);
}

void QtPlatform::showSheets(int id, const std::vector<SheetPicture>& sheets,
                            const std::string& note) {
    const Control* control = find(id);
    if (!control || control->kind != ControlKind::SheetView) return;
    static_cast<SheetTabs*>(control->widget)->showSheets(sheets, toQString(note));
}

void QtPlatform::setSheetSelection(int id, const std::vector<int>& sprites) {
    const Control* control = find(id);
    if (!control || control->kind != ControlKind::SheetView) return;
    static_cast<SheetTabs*>(control->widget)->setSelection(sprites);
}

}  // namespace vorlim::qt
