#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "app/commands.h"
#include "app/qt/grid_split_dialog.h"
#include "app/qt/qt_platform.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vorlim::qt::testing {

// One QApplication for the whole test binary (Qt allows only one per process). Kept reachable
// on purpose: destroying it at exit after the last widget gains nothing.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vorlim-qt-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// A settings file of the test's own, never the user's.
struct TestSettingsFile {
    QTemporaryDir folder;
    QString path() const { return folder.filePath(QStringLiteral("settings.ini")); }
};

// QtPlatform whose dialogs are answered by the test: each answer also sees the configured
// dialog, so a test can check what the user would have been shown. Its settings go to a
// temporary file, or to `settingsFile` when given (a restart in a test keeps the same one).
class ScriptedQtPlatform : private TestSettingsFile, public QtPlatform {
  public:
    ScriptedQtPlatform() : QtPlatform(TestSettingsFile::path()) {}
    explicit ScriptedQtPlatform(const QString& settingsFile) : QtPlatform(settingsFile) {}

    std::deque<std::function<QStringList(QFileDialog&)>> fileAnswers;
    std::deque<std::function<QMessageBox::StandardButton(QMessageBox&)>> messageAnswers;
    // The program's own dialogs: each answer works the dialog's widgets (clicks a button); an
    // empty queue closes it.
    std::deque<std::function<void(QDialog&)>> dialogAnswers;
    // True presses OK; an empty queue cancels.
    std::deque<std::function<bool(GridSplitDialog&)>> gridSplitAnswers;
    int fileDialogsShown = 0;
    int messageBoxesShown = 0;
    int canvasPresents = 0;

    void presentCanvas(int id, const Image& picture, const PixelRect& changed) override {
        ++canvasPresents;
        QtPlatform::presentCanvas(id, picture, changed);
    }

  protected:
    int runDialog(QDialog& dialog) override {
        if (dialogAnswers.empty()) return QDialog::Rejected;
        auto answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        dialog.setResult(QDialog::Rejected);
        answer(dialog);
        return dialog.result();
    }
    QStringList runFileDialog(QFileDialog& dialog) override {
        ++fileDialogsShown;
        if (fileAnswers.empty()) return {};
        auto answer = std::move(fileAnswers.front());
        fileAnswers.pop_front();
        return answer(dialog);
    }
    QMessageBox::StandardButton runMessageBox(QMessageBox& box) override {
        ++messageBoxesShown;
        if (messageAnswers.empty()) return QMessageBox::Ok;
        auto answer = std::move(messageAnswers.front());
        messageAnswers.pop_front();
        return answer(box);
    }
    bool runGridSplitDialog(GridSplitDialog& dialog) override {
        if (gridSplitAnswers.empty()) return false;
        auto answer = std::move(gridSplitAnswers.front());
        gridSplitAnswers.pop_front();
        return answer(dialog);
    }
};

// Makes the window the active one, so that focus and key events behave as on a desktop.
inline bool activate(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Pointer actions sent to the window, so that Qt routes them as it routes real ones (the press
// grabs the pointer for the widget under it).
inline QPoint inWindow(QWidget& widget, QPoint local) {
    return widget.mapTo(widget.window(), local);
}
inline QWindow* windowOf(QWidget& widget) {
    return widget.window()->windowHandle();
}

}  // namespace vorlim::qt::testing
