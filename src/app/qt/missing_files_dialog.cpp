// The Missing Files dialog of QtPlatform.
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {

namespace {

// The dialog's results beside Rejected (Close, Escape).
enum DialogResult : int { kRelinkFile = 2, kRelinkFolder = 3 };

}  // namespace

MissingFilesChoice QtPlatform::chooseMissingFile(const std::string& title,
                                                 const std::vector<std::string>& rows) {
    QDialog dialog(window_.get());
    dialog.setWindowTitle(toQString(title));
    dialog.setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("missingFilesList"));
    for (const std::string& row : rows) list->addItem(toQString(row));
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* file =
        buttons->addButton(QStringLiteral("Relink &File..."), QDialogButtonBox::ActionRole);
    QPushButton* folder =
        buttons->addButton(QStringLiteral("Relink F&older..."), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    file->setObjectName(QStringLiteral("relinkFileButton"));
    folder->setObjectName(QStringLiteral("relinkFolderButton"));
    file->setDefault(true);
    QObject::connect(file, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kRelinkFile); });
    QObject::connect(folder, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(kRelinkFolder); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog,
                     [&dialog] { dialog.done(kRelinkFile); });
    layout->addWidget(buttons);
    dialog.resize(560, 320);
    switch (runDialog(dialog)) {
        case kRelinkFile:
            return {MissingFilesAction::RelinkFile, list->currentRow()};
        case kRelinkFolder:
            return {MissingFilesAction::RelinkFolder, -1};
        default:
            return {};
    }
}

int QtPlatform::runDialog(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace vorlim::qt
