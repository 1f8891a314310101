#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <exception>
#include <thread>

#include "app/qt/main_window.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {

namespace {

constexpr int kShowAfterMs = 500;
constexpr int kRefreshMs = 50;

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// Input for anything but the progress dialog is dropped while the work runs, also before the
// dialog has shown (when its modality does not hold yet), so nothing reaches the document.
class InputBlocker : public QObject {
  public:
    explicit InputBlocker(QWidget& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isUserInput(event->type())) return false;
        if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() != &dialog_;
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            return window != dialog_.windowHandle();
        }
        return false;
    }

  private:
    QWidget& dialog_;
};

int clampedToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

}  // namespace

void QtPlatform::runWithProgress(const std::string& label, const Work& work) {
    WorkProgress progress;
    QProgressDialog dialog(window_.get());
    auto* bar = new QProgressBar(&dialog);
    // Our own bar: QProgressDialog::setValue would run a nested event loop on each update.
    dialog.setBar(bar);
    dialog.setWindowTitle(window_ ? window_->windowTitle() : QString());
    dialog.setLabelText(toQString(label));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(kShowAfterMs);
    // The first value starts the dialog's own timer, which shows it once that time has passed.
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { progress.requestCancel(); });
    const InputBlocker blocker(dialog);

    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        bar->setMaximum(clampedToInt(progress.total()));
        bar->setValue(clampedToInt(progress.done()));
    });
    refresh.start(kRefreshMs);

    QEventLoop waiting;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Paints, timers and the dialog's Cancel run here until the work has ended.
    waiting.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vorlim::qt
