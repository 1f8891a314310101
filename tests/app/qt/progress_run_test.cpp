#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/main_window.h"
#include "qt_test_support.h"

namespace vorlim::qt::testing {
namespace {

using namespace std::chrono_literals;

QProgressDialog* shownProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// The platform with the program's window and controls, and a handler that counts events.
class ProgressRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        platform = std::make_unique<ScriptedQtPlatform>();
        ASSERT_TRUE(platform->openMainWindow(kStartInnerWidth, kStartInnerHeight, "Vorlim"));
        for (const ControlSpec& controlSpec :
             mainWindowControls(kStartInnerWidth, kStartInnerHeight, 1024, 1024)) {
            platform->createControl(controlSpec);
        }
        platform->attach([this](const Event&) { return ++events, true; }, {});
        ASSERT_TRUE(activate(*platform->mainWindow()));
        events = 0;
    }

    // Calls `look` every 20 ms while the work runs.
    void whileRunning(const std::function<void()>& look) {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, look);
        poll.start();
    }

    std::unique_ptr<ScriptedQtPlatform> platform;
    QTimer poll;
    int events = 0;
};

TEST_F(ProgressRunTest, ShortWorkRunsOnAnotherThreadAndShowsNoDialog) {
    bool dialogSeen = false;
    whileRunning([&] { dialogSeen = dialogSeen || shownProgressDialog(); });
    // Before the dialog shows, its modality does not hold yet; the click is dropped all the same.
    QTimer::singleShot(30, platform->mainWindow(),
                       [&] { QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton); });
    std::thread::id worker;
    platform->runWithProgress("Adding images...", [&](WorkProgress&) {
        worker = std::this_thread::get_id();
        std::this_thread::sleep_for(100ms);
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_NE(worker, std::thread::id());
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(events, 0);
}

TEST_F(ProgressRunTest, LongWorkShowsItsProgressAndCancelStopsIt) {
    QElapsedTimer clock;
    clock.start();
    qint64 shownAfter = -1;
    QString label;
    int maximum = 0, value = 0;
    whileRunning([&] {
        QProgressDialog* dialog = shownProgressDialog();
        if (!dialog || shownAfter >= 0) return;
        shownAfter = clock.elapsed();
        label = dialog->labelText();
        // Give the bar one refresh, then press Cancel as the user would.
        QTimer::singleShot(120, dialog, [&, dialog] {
            const auto* bar = dialog->findChild<QProgressBar*>();
            maximum = bar ? bar->maximum() : 0;
            value = bar ? bar->value() : 0;
            // A click meant for the main window is dropped while the work runs.
            QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
    });
    bool sawCancel = false;
    platform->runWithProgress("Exporting the spritesheet...", [&](WorkProgress& progress) {
        progress.start(10);
        for (int i = 0; i < 3; ++i) progress.step();
        for (int i = 0; i < 500 && !progress.cancelRequested(); ++i) {
            std::this_thread::sleep_for(20ms);
        }
        sawCancel = progress.cancelRequested();
    });
    EXPECT_TRUE(sawCancel);
    EXPECT_GE(shownAfter, 450) << "shown only once the work has lasted about half a second";
    EXPECT_EQ(label, "Exporting the spritesheet...");
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(shownProgressDialog(), nullptr);

    // Input reaches the window again once the work is over.
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    EXPECT_EQ(events, 1);
}

TEST_F(ProgressRunTest, AFailureInTheWorkReachesTheCaller) {
    EXPECT_THROW(platform->runWithProgress(
                     "Adding images...",
                     [](WorkProgress&) { throw std::runtime_error("out of memory, say"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace vorlim::qt::testing
