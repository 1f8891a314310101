#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

#include "app/qt/canvas_widget.h"
#include "document/undo.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The editor following its files on disk, on the real window: notices come through inotify
// and reach the window through its event queue.
class DiskFollowTest : public RealWindowTest {
  protected:
    QString png(const QString& relative, int width, int height, QColor colour) {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (const SpriteElement& e : doc().elements) shown.push_back(e.name);
        return shown;
    }
    std::size_t snapshots() { return app->editor().history.undoStack.size(); }
    QAction& addFolderItem() {
        for (QAction* action : platform->mainWindow()->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Add &Folder...")) return *action;
        }
        ADD_FAILURE() << "no Add Folder... item";
        return *new QAction(platform->mainWindow());
    }
    bool waitFor(const std::vector<std::string>& wanted) {
        return QTest::qWaitFor([&] { return names() == wanted; }, 10000);
    }
};

TEST_F(DiskFollowTest, AFolderAddedFollowsFilesAddedAndRemovedOnDisk) {
    png("art/walk10.png", 20, 20, Qt::green);
    png("art/walk2.png", 20, 20, Qt::green);
    png("art/ui/ok.png", 30, 10, Qt::blue);
    QFile(folder.filePath("art/notes.txt")).open(QIODevice::WriteOnly);
    const QString art = folder.filePath("art");
    platform->fileAnswers.push_back([art](QFileDialog&) { return QStringList{art}; });
    const std::size_t before = snapshots();
    addFolderItem().trigger();
    ASSERT_EQ(names(), (std::vector<std::string>{"ui/ok", "walk2", "walk10"}));
    EXPECT_EQ(snapshots(), before + 1);
    EXPECT_EQ(platform->statusText(StatusField::Message).toStdString(),
              "From the folders: added 3 sprites");

    const QString project = folder.filePath("game.vorlim");
    platform->fileAnswers.push_back([project](QFileDialog&) { return QStringList{project}; });
    QTest::keyClick(platform->mainWindow(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(platform->statusText(StatusField::Document).endsWith('*'));

    png("art/ui/cancel.png", 16, 16, Qt::red);
    ASSERT_TRUE(waitFor({"ui/ok", "walk2", "walk10", "ui/cancel"})) << names().size();
    EXPECT_EQ(snapshots(), before + 2) << "a file added is one step to undo";
    EXPECT_TRUE(platform->statusText(StatusField::Document).endsWith('*')) << "an unsaved change";
    EXPECT_EQ(platform->rowCount(spriteList), 4);

    ASSERT_TRUE(QFile::remove(folder.filePath("art/walk2.png")));
    ASSERT_TRUE(waitFor({"ui/ok", "walk10", "ui/cancel"}));
    EXPECT_EQ(snapshots(), before + 3);
    EXPECT_EQ(platform->statusText(StatusField::Message).toStdString(),
              "From the folders: removed 1 sprite whose file is gone");
    EXPECT_EQ(platform->rowCount(spriteList), 3);
}

TEST_F(DiskFollowTest, AFolderDroppedIsAddedInNaturalOrder) {
    png("frames/f1.png", 8, 8, Qt::green);
    png("frames/f12.png", 8, 8, Qt::green);
    png("frames/f3.png", 8, 8, Qt::green);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("frames"))});
    QDropEvent drop(QPointF(640, 400), Qt::CopyAction, &data, Qt::LeftButton, {});
    static_cast<QObject*>(platform->mainWindow())->event(&drop);
    EXPECT_EQ(names(), (std::vector<std::string>{"f1", "f3", "f12"}));
}

TEST_F(DiskFollowTest, AnImageRewrittenOnDiskIsRedrawn) {
    const QString path = png("hero.png", 40, 30, Qt::green);
    platform->fileAnswers.push_back([path](QFileDialog&) { return QStringList{path}; });
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    ASSERT_EQ(doc().elements.size(), 1u);
    auto& canvas = *qobject_cast<CanvasWidget*>(platform->widgetFor(canvasView));
    const SpriteElement& hero = doc().elements[0];
    const QPoint middle(static_cast<int>(hero.x) + 20, static_cast<int>(hero.y) + 15);
    ASSERT_EQ(canvas.shownPicture().pixel(middle), QColor(Qt::green).rgb());
    const std::shared_ptr<const Image> before = doc().imageCache.at(path.toStdString()).thumbnail;

    png("hero.png", 40, 30, Qt::red);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return canvas.shownPicture().pixel(middle) == QColor(Qt::red).rgb(); }, 10000));
    const std::shared_ptr<const Image> after = doc().imageCache.at(path.toStdString()).thumbnail;
    ASSERT_NE(after, before) << "the thumbnail the list's icon is made from";
    EXPECT_EQ(after->row(0)[0], 255);  // red
    EXPECT_EQ(after->row(0)[1], 0);
    EXPECT_EQ(platform->statusText(StatusField::Message).toStdString(),
              "Read again from disk: hero.png");
}

}  // namespace
}  // namespace vorlim::qt::testing
