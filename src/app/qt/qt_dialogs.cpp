// The file dialogs, message boxes and the Split Grid Sheet dialog of QtPlatform.
#include <QStringList>

#include "app/qt/grid_split_dialog.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {
namespace {

// "Image Files" with "*.png;*.jpg" becomes "Image Files (*.png *.jpg)".
QStringList nameFilters(const std::vector<FileFilter>& filters) {
    QStringList result;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const QString& pattern : toQString(filter.patterns).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // "*.*" means every file, also one without an extension.
            patterns.append(trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
        }
        if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
        result.append(toQString(filter.text) + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}

void configure(QFileDialog& dialog, const std::string& title,
               const std::vector<FileFilter>& filters, const std::string& folder) {
    dialog.setWindowTitle(toQString(title));
    if (!folder.empty()) dialog.setDirectory(pathToQString(folder));
    dialog.setWindowModality(Qt::WindowModal);
    const QStringList names = nameFilters(filters);
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        dialog.selectNameFilter(names.front());
    }
}

}  // namespace

QStringList QtPlatform::runFileDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QMessageBox::StandardButton QtPlatform::runMessageBox(QMessageBox& box) {
    box.exec();
    return box.standardButton(box.clickedButton());
}

bool QtPlatform::runGridSplitDialog(GridSplitDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

std::string QtPlatform::runFileDialogFor(QFileDialog& dialog) {
    const QStringList chosen = runFileDialog(dialog);
    return chosen.isEmpty() ? std::string() : pathFromQString(chosen.front());
}

std::vector<std::string> QtPlatform::chooseFilesToOpen(const std::string& title,
                                                       const std::vector<FileFilter>& filters,
                                                       const std::string& folder) {
    QFileDialog dialog(window_.get());
    configure(dialog, title, filters, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> paths;
    for (const QString& path : runFileDialog(dialog)) paths.push_back(pathFromQString(path));
    return paths;
}

std::string QtPlatform::chooseFileToOpen(const std::string& title, const std::string& initialName,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& folder) {
    QFileDialog dialog(window_.get());
    configure(dialog, title, filters, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is taken, also one that does not exist: the command decides what a missing file
    // means (nothing happens), and Qt's own refusal would be a message the program never shows.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!initialName.empty()) dialog.selectFile(pathToQString(initialName));
    return runFileDialogFor(dialog);
}

std::string QtPlatform::chooseFolder(const std::string& title, const std::string& folder) {
    QFileDialog dialog(window_.get());
    configure(dialog, title, {}, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runFileDialogFor(dialog);
}

std::string QtPlatform::chooseFileToSave(const std::string& title, const std::string& initialName,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& folder) {
    QFileDialog dialog(window_.get());
    configure(dialog, title, filters, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program adds the extension and replaces files without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    if (!initialName.empty()) dialog.selectFile(pathToQString(initialName));
    return runFileDialogFor(dialog);
}

bool QtPlatform::showMessage(const std::string& title, const std::string& text,
                             MessageButtons buttons, MessageIcon icon) {
    QString body = toQString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool yesNo = buttons == MessageButtons::YesNo;
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    toQString(title), body,
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, window_.get());
    // Names and paths in messages are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    if (yesNo) box.setEscapeButton(QMessageBox::No);
    const QMessageBox::StandardButton answer = runMessageBox(box);
    return !yesNo || answer == QMessageBox::Yes;
}

SaveChoice QtPlatform::askToSaveChanges(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, toQString(title), toQString(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_.get());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (runMessageBox(box)) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
    }
}

std::optional<GridSplitFields> QtPlatform::askGridSplit(
    const std::string& sheetPath, const GridSplitFields& start,
    const std::function<GridSplitPreview(const GridSplitFields&)>& preview) {
    GridSplitDialog dialog(window_.get(), pathToQString(sheetPath), start, preview);
    dialog.setWindowModality(Qt::WindowModal);
    if (!runGridSplitDialog(dialog)) return std::nullopt;
    return dialog.fields();
}

}  // namespace vorlim::qt
