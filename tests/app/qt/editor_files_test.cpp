#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/qt/canvas_widget.h"
#include "qt_test_support.h"

namespace vorlim::qt::testing {
namespace {

constexpr const char* kPlainTitle = "Vorlim Spritesheet Generator (v1.2)";

// The real application over the real window, with a settings file that outlives a restart.
class EditorFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(folder.isValid());
        restart();
    }

    // A fresh window and application over the same settings file, as the next run would be.
    void restart() {
        app.reset();
        platform.reset();
        platform = std::make_unique<ScriptedQtPlatform>(folder.filePath("settings.ini"));
        app = std::make_unique<Application>(*platform);
        ASSERT_TRUE(app->start());
        platform->attach(
            [this](const Event& event) {
                const bool goOn = app->handleEvent(event);
                if (!goOn) ended = true;
                return goOn;
            },
            [this](const std::vector<std::string>& paths) { app->handleDrop(paths); });
        ASSERT_TRUE(activate(*platform->mainWindow()));
        ended = false;
    }

    QString makePng(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    void addSprite() {
        const QStringList paths = {makePng("a.png", 40, 30)};
        platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
        QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
        ASSERT_EQ(app->editor().doc.elements.size(), 1u);
    }

    // Ctrl+S (Save Project) with the dialog answered `name` in the test's folder.
    void saveAs(const QString& name) {
        const QString path = folder.filePath(name);
        platform->fileAnswers.push_back([path](QFileDialog&) { return QStringList{path}; });
        QTest::keyClick(platform->mainWindow(), Qt::Key_S, Qt::ControlModifier);
    }
    // File > Save Layout... answered `name`.
    void saveLayoutAs(const QString& name) {
        const QString path = folder.filePath(name);
        platform->fileAnswers.push_back([path](QFileDialog&) { return QStringList{path}; });
        platform->menuAction(kCommandSaveLayout)->trigger();
    }

    // Moves the selected sprite by one pixel with the arrow key: an unsaved change.
    void nudge() {
        QWidget& canvas = *platform->widgetFor(canvasView);
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(&canvas, Qt::Key_Right);
    }

    QString title() { return platform->mainWindow()->windowTitle(); }
    QString shownName() { return platform->statusText(StatusField::Document); }

    QTemporaryDir folder;
    std::unique_ptr<ScriptedQtPlatform> platform;
    std::unique_ptr<Application> app;
    bool ended = false;
};

// A dropped project or layout opens, after the unsaved-changes question; a cancel keeps all.
TEST_F(EditorFilesTest, ADroppedProjectOpensAfterTheQuestion) {
    addSprite();
    saveAs("level");
    nudge();
    const auto drop = [&](const QString& name) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder.filePath(name))});
        QDropEvent event(QPointF(640, 400), Qt::CopyAction, &data, Qt::LeftButton, {});
        static_cast<QObject*>(platform->mainWindow())->event(&event);
    };
    const float moved = app->editor().doc.elements[0].x;
    platform->messageAnswers.push_back([](QMessageBox&) { return QMessageBox::Cancel; });
    drop("level.vorlim");
    EXPECT_EQ(platform->messageBoxesShown, 1);
    EXPECT_EQ(app->editor().doc.elements[0].x, moved) << "cancelled: the change stays";
    EXPECT_EQ(shownName(), "level.vorlim*");

    platform->messageAnswers.push_back([](QMessageBox&) { return QMessageBox::Discard; });
    drop("level.vorlim");
    EXPECT_EQ(platform->messageBoxesShown, 2);
    ASSERT_EQ(app->editor().doc.elements.size(), 1u);
    EXPECT_EQ(app->editor().doc.elements[0].x, moved - 1) << "the saved place";
    EXPECT_EQ(shownName(), "level.vorlim");

    saveLayoutAs("level.layout");
    drop("level.layout");
    EXPECT_EQ(platform->messageBoxesShown, 2) << "nothing unsaved: no question";
    EXPECT_EQ(shownName(), "level.layout");
}

// The title stays the program's; the status bar names the document. Ctrl+S saves a project,
// asking where only the first time.
TEST_F(EditorFilesTest, CtrlSSavesTheProjectInPlaceAndTheTitleStays) {
    EXPECT_EQ(shownName(), "Untitled");
    addSprite();
    EXPECT_EQ(shownName(), "Untitled*");
    saveAs("level");
    EXPECT_EQ(platform->fileDialogsShown, 2);
    EXPECT_EQ(shownName(), "level.vorlim");
    nudge();
    EXPECT_EQ(shownName(), "level.vorlim*");
    const auto contents = [&] {
        QFile file(folder.filePath("level.vorlim"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    QTest::keyClick(platform->mainWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(platform->fileDialogsShown, 2);
    EXPECT_EQ(shownName(), "level.vorlim");
    EXPECT_NE(contents(), before);
    EXPECT_EQ(title(), kPlainTitle);

    // Ctrl+Shift+S asks again, with the project dialog.
    platform->fileAnswers.push_back([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save Project");
        EXPECT_EQ(dialog.nameFilters(),
                  QStringList({"Atlas Projects (*.vorlim)", "All Files (*)"}));
        return QStringList{};
    });
    QTest::keyClick(platform->mainWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(platform->fileDialogsShown, 3);
}

TEST_F(EditorFilesTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheWindow) {
    addSprite();
    saveAs("level");
    nudge();
    const float movedX = app->editor().doc.elements[0].x;

    platform->messageAnswers.push_back([this](QMessageBox& box) {
        EXPECT_EQ(box.text(), "Save changes to level.vorlim?");
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.standardButtons(),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        EXPECT_EQ(box.parentWidget(), platform->mainWindow());
        return QMessageBox::Cancel;
    });
    EXPECT_FALSE(platform->mainWindow()->close());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(platform->mainWindow()->isVisible());
    EXPECT_EQ(app->editor().doc.elements[0].x, movedX);

    platform->messageAnswers.push_back([](QMessageBox&) { return QMessageBox::Save; });
    platform->mainWindow()->close();
    EXPECT_TRUE(ended);
    const QString saved = folder.filePath("level.vorlim");
    restart();
    app->openFiles({saved.toStdString()});
    ASSERT_EQ(app->editor().doc.elements.size(), 1u);
    EXPECT_EQ(app->editor().doc.elements[0].x, movedX);
}

TEST_F(EditorFilesTest, ALayoutNamedAtStartIsOpened) {
    addSprite();
    saveLayoutAs("start");
    restart();
    app->openFiles({folder.filePath("start.layout").toStdString()});
    auto* list = qobject_cast<QListWidget*>(platform->widgetFor(spriteList));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), " a");
    EXPECT_EQ(shownName(), "start.layout");
}

TEST_F(EditorFilesTest, RecentFilesAndFoldersSurviveARestart) {
    addSprite();
    saveAs("first");
    restart();
    QMenu* recent = platform->submenu(kCommandOpenRecent);
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), "&1 " + folder.filePath("first.vorlim"));
    EXPECT_TRUE(platform->menuAction(kCommandOpenRecent)->isEnabled());

    // The Add dialog starts where the image came from, the layout dialog where it was saved.
    const QString imageFolder = QFileInfo(folder.filePath("a.png")).absolutePath();
    platform->fileAnswers.push_back([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), imageFolder);
        return QStringList{};
    });
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    EXPECT_EQ(platform->fileDialogsShown, 1);

    recent->actions()[0]->trigger();
    EXPECT_EQ(app->editor().doc.elements.size(), 1u);
    EXPECT_EQ(shownName(), "first.vorlim");
}

TEST_F(EditorFilesTest, TheSplitterDragWidensTheSidePanelAndTheNextRunKeepsIt) {
    QWidget& handle = *platform->widgetFor(sideSplitter);
    EXPECT_EQ(handle.cursor().shape(), Qt::SplitHCursor);
    // The pointer as the user moves it, in the window; the handle follows it.
    const auto at = [&](int x) { return handle.mapFromParent(QPoint(x, 100)); };
    QTest::mousePress(&handle, Qt::LeftButton, {}, at(222));
    QTest::mouseMove(&handle, at(272));
    QTest::mouseMove(&handle, at(320));
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, at(320));
    EXPECT_EQ(platform->widgetFor(sidePanel)->width(), 315);
    EXPECT_EQ(platform->widgetFor(canvasArea)->x(), 325);
    restart();
    EXPECT_EQ(platform->widgetFor(sidePanel)->width(), 315);
    EXPECT_EQ(platform->widgetFor(spriteList)->width(), 300);
}

// The sharp picture is made on another thread and reaches the window through its event queue.
TEST_F(EditorFilesTest, FullResolutionSpritesShowTheSourcesPixelsOnTheRealWindow) {
    QImage detail(200, 150, QImage::Format_ARGB32);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) detail.setPixel(x, y, (x + y) % 2 ? 0xff2020f0 : 0xfff02020);
    }
    const QString path = folder.filePath("detail.png");
    ASSERT_TRUE(detail.save(path, "PNG"));
    platform->fileAnswers.push_back([path](QFileDialog&) { return QStringList{path}; });
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    auto& canvas = *qobject_cast<CanvasWidget*>(platform->widgetFor(canvasView));
    const auto sharp = [&] {
        for (int y = 10; y < 140; ++y) {
            for (int x = 10; x < 190; ++x) {
                if (canvas.shownPicture().pixel(x, y) != detail.pixel(x, y)) return false;
            }
        }
        return true;
    };
    EXPECT_FALSE(sharp());
    EXPECT_TRUE(platform->menuAction(kCommandFullResolution)->isCheckable());
    EXPECT_FALSE(platform->menuAction(kCommandFullResolution)->isChecked());

    platform->menuAction(kCommandFullResolution)->trigger();
    EXPECT_TRUE(platform->menuAction(kCommandFullResolution)->isChecked());
    EXPECT_TRUE(QTest::qWaitFor(sharp, 20000));

    restart();
    EXPECT_TRUE(platform->menuAction(kCommandFullResolution)->isChecked());
    platform->menuAction(kCommandFullResolution)->trigger();
    EXPECT_FALSE(platform->menuAction(kCommandFullResolution)->isChecked());
}

// View > Status Bar: off on a machine that never set it, shown below the described area when on,
// and as the last run left it.
TEST_F(EditorFilesTest, TheStatusBarIsOffAtFirstAndKeptBetweenRuns) {
    QMainWindow& window = *platform->mainWindow();
    EXPECT_TRUE(window.statusBar()->isHidden());
    EXPECT_FALSE(platform->menuAction(kCommandStatusBar)->isChecked());
    EXPECT_EQ(window.size(), QSize(1280, 768));
    platform->menuAction(kCommandStatusBar)->trigger();
    EXPECT_TRUE(window.statusBar()->isVisible());
    EXPECT_TRUE(platform->menuAction(kCommandStatusBar)->isChecked());
    EXPECT_EQ(window.size(), QSize(1280, 768 + window.statusBar()->height()));
    EXPECT_EQ(platform->windowSize().innerHeightWithMenuBar, 768);

    restart();
    EXPECT_TRUE(platform->mainWindow()->statusBar()->isVisible());
    EXPECT_TRUE(platform->menuAction(kCommandStatusBar)->isChecked());
    platform->menuAction(kCommandStatusBar)->trigger();
    EXPECT_EQ(platform->mainWindow()->size(), QSize(1280, 768));
    restart();
    EXPECT_TRUE(platform->mainWindow()->statusBar()->isHidden());
}

TEST_F(EditorFilesTest, StatusBarShowsZoomCanvasSizeAndMessages) {
    QStatusBar* bar = platform->mainWindow()->statusBar();
    platform->menuAction(kCommandStatusBar)->trigger();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(platform->statusText(StatusField::Zoom), "100 %");
    EXPECT_EQ(platform->statusText(StatusField::CanvasSize), "1024 x 1024");
    QTest::keyClick(platform->mainWindow(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(platform->statusText(StatusField::Zoom), "200 %");

    const QStringList paths = {makePng("b.png", 10, 10), folder.filePath("gone.png")};
    platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    EXPECT_EQ(platform->statusText(StatusField::Message), "Skipped 1 file: gone.png (not found)");
    // The labels are on the bar the user sees.
    bool shown = false;
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->text() == "Skipped 1 file: gone.png (not found)") shown = label->isVisible();
    }
    EXPECT_TRUE(shown);
}

// A message is about what just happened: the next command or a few seconds end it.
TEST_F(EditorFilesTest, AStatusMessageEndsAtTheNextCommandOrAfterAWhile) {
    const QStringList paths = {folder.filePath("gone.png")};
    const auto skipOne = [&] {
        platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
        QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
        ASSERT_EQ(platform->statusText(StatusField::Message),
                  "Skipped 1 file: gone.png (not found)");
    };
    skipOne();
    platform->menuAction(kCommandGrid)->trigger();
    EXPECT_EQ(platform->statusText(StatusField::Message), "");

    platform->setStatusMessageTime(50);
    skipOne();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return platform->statusText(StatusField::Message).isEmpty(); }, 2000));
}

}  // namespace
}  // namespace vorlim::qt::testing
