#include "app/qt/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/qt/qt_text.h"

namespace vorlim::qt {
namespace {

std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.push_back(pathFromQString(url.toLocalFile()));
    }
    return paths;
}

}  // namespace

MainWindow::MainWindow(EventCallback onEvent, DropCallback onDrop)
    : onEvent_(std::move(onEvent)), onDrop_(std::move(onDrop)) {
    setAcceptDrops(true);
}

void MainWindow::reportSize() {
    if (isMinimized()) return;
    Event event;
    event.kind = EventKind::WindowSize;
    onEvent_(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    reportSize();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Restoring from the task bar keeps the size, so no resize event says the layout is due.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) reportSize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The program decides: with unsaved changes it asks, and Cancel keeps the window. When it
    // ends, the window goes with the platform.
    event->ignore();
    Event close;
    close.kind = EventKind::WindowClose;
    onEvent_(close);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = localFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    onDrop_(paths);
}

}  // namespace vorlim::qt
