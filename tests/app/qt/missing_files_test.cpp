/*
 * Takes the real window through a layout whose images have been moved away, and checks that the
 * Missing Files dialog points the sprites at their new files. Each test starts with
 * openWithFilesGone, then queues scripted answers on the platform and triggers the menu item. The
 * answers have to be queued before the trigger, because the dialogs take them from those queues
 * while the trigger is still running. Results are read from the sprites' source paths and from the
 * pixels the canvas shows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include "app/qt/canvas_widget.h"
#include "document/layout_files.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The caption must match to the letter, its ampersand included; 0 means that no command has it.
int commandNamed(const char* caption) {
    for (const Command& command : commands()) {
        if (std::string(command.caption) == caption) return command.id;
    }
    return 0;
}

// Sprites whose files went away: added from the test's folder, kept in a layout, moved to
// "moved/" and the layout opened again.
class MissingFilesTest : public RealWindowTest {
  protected:
    QString makePng(const QString& path, QColor colour, int width = 40, int height = 30) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // An ASSERT that fails in here returns from this helper alone, so callers look at
    // HasFatalFailure before they go on.
    void openWithFilesGone(const QStringList& names) {
        QStringList paths;
        for (const QString& name : names) paths << makePng(folder.filePath(name), Qt::green);
        platform->fileAnswers.push_back([paths](QFileDialog&) { return paths; });
        QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
        ASSERT_EQ(doc().elements.size(), static_cast<std::size_t>(names.size()));
        const QString layout = folder.filePath("game.layout");
        ASSERT_TRUE(writeLayoutFile(app->editor(), layout.toStdString()));
        ASSERT_TRUE(QDir(folder.path()).mkdir("moved"));
        for (const QString& name : names) {
            ASSERT_TRUE(QFile::rename(folder.filePath(name), folder.filePath("moved/" + name)));
        }
        platform->messageAnswers.push_back([](QMessageBox&) { return QMessageBox::Discard; });
        platform->fileAnswers.push_back([layout](QFileDialog&) { return QStringList{layout}; });
        platform->menuAction(kCommandOpen)->trigger();
        // An answer that no box asked for would stay queued and be given to a later, unrelated
        // box.
        platform->messageAnswers.clear();
        ASSERT_EQ(doc().elements.size(), static_cast<std::size_t>(names.size()));
        // Nothing could be loaded, so the cache holds no image and the sprite's place is drawn in
        // grey 200.
        ASSERT_TRUE(doc().imageCache.empty());
        ASSERT_EQ(shownAtSprite(0), qRgb(200, 200, 200));
    }

    // The canvas's pixel in the middle of a sprite.
    QRgb shownAtSprite(std::size_t sprite) {
        // Document positions are used as picture pixels as they stand, which holds while the
        // canvas shows the document unscaled and unscrolled.
        const SpriteElement& e = doc().elements[sprite];
        auto& canvas = *dynamic_cast<CanvasWidget*>(platform->widgetFor(canvasView));
        return canvas.shownPicture().pixel(static_cast<int>(e.x + e.width / 2),
                                           static_cast<int>(e.y + e.height / 2));
    }

    // The Missing Files dialog answered by clicking `button` with `row` current.
    void clickInDialog(const char* button, int row = 0) {
        // Runs only when the dialog opens, after this helper has returned: button and row are
        // copied, and the text that button points to must still exist then, as a literal does.
        platform->dialogAnswers.push_back([this, button, row](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>("missingFilesList");
            ASSERT_NE(list, nullptr);
            // Read before the click, so these are the rows the dialog opened with.
            for (int i = 0; i < list->count(); ++i) rowsShown << list->item(i)->text();
            list->setCurrentRow(row);
            auto* push = dialog.findChild<QPushButton*>(button);
            ASSERT_NE(push, nullptr);
            push->click();
        });
    }

    QStringList rowsShown;
};

TEST_F(MissingFilesTest, OneFileRelinkedIsDrawnFromItsNewPlaceAndUndoes) {
    openWithFilesGone({"a.png", "b.png"});
    if (HasFatalFailure()) return;
    // Overwrites the moved green 40 x 30 file, so that both the colour and the width of 20 prove
    // that the new file was read.
    const QString moved = makePng(folder.filePath("moved/b.png"), Qt::blue, 20, 10);
    clickInDialog("relinkFileButton", 1);
    platform->fileAnswers.push_back([moved](QFileDialog&) { return QStringList{moved}; });
    platform->menuAction(commandNamed("&Missing Files..."))->trigger();

    ASSERT_EQ(rowsShown.size(), 2);
    EXPECT_EQ(rowsShown[1], folder.filePath("b.png") + " (b)");
    EXPECT_EQ(doc().elements[1].sourcePath, moved.toStdString());
    EXPECT_EQ(doc().elements[0].sourcePath, folder.filePath("a.png").toStdString());
    EXPECT_EQ(doc().imageCache.at(moved.toStdString()).width, 20);
    EXPECT_EQ(shownAtSprite(1), qRgb(0, 0, 255));
    EXPECT_EQ(shownAtSprite(0), qRgb(200, 200, 200));

    // Undo restores the old path, where there is still no file, so the grey comes back with it.
    QTest::keyClick(platform->mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc().elements[1].sourcePath, folder.filePath("b.png").toStdString());
    EXPECT_EQ(shownAtSprite(1), qRgb(200, 200, 200));
}

TEST_F(MissingFilesTest, AFolderRelinksEveryFileFoundThereByName) {
    openWithFilesGone({"a.png", "b.png"});
    if (HasFatalFailure()) return;
    // Row 0 is current, yet both sprites must be relinked: the folder button does not go by the
    // row.
    clickInDialog("relinkFolderButton");
    const QString moved = folder.filePath("moved");
    platform->fileAnswers.push_back([moved](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        return QStringList{moved};
    });
    platform->menuAction(commandNamed("&Missing Files..."))->trigger();

    EXPECT_EQ(doc().elements[0].sourcePath, (moved + "/a.png").toStdString());
    EXPECT_EQ(doc().elements[1].sourcePath, (moved + "/b.png").toStdString());
    EXPECT_EQ(shownAtSprite(0), qRgb(0, 255, 0));
    EXPECT_EQ(shownAtSprite(1), qRgb(0, 255, 0));
    EXPECT_EQ(platform->statusText(StatusField::Message), "Relinked 2 files");
}

}  // namespace
}  // namespace vorlim::qt::testing
