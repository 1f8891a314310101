/*
 * Drives the packed-sheet view through the real main window and compares its tabs, frames and
 * pixels with the image files the program writes. The fixture drops generated sprites, and its
 * helpers change the settings with clicks and keys. A new pack arrives some time after a change,
 * so the tests poll with QTest::qWaitFor, which keeps Qt's events running while it waits. Each
 * sprite has a colour of its own, which lets a test trace a sheet pixel back to the sprite's
 * index.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTabWidget>
#include <QWheelEvent>

#include "app/atlas_panel.h"
#include "app/commands.h"
#include "app/qt/sheet_tabs.h"
#include "image/codecs/image_codecs.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

constexpr int kSprites = 14;

// Red rises and green falls by 15 per sprite, so no two share a colour: sprite 3 is (65, 195, 90).
// Indices must stay within 0 to 15, since sprite 16 would need a red of 260.
QColor colourOf(int sprite) {
    return QColor(15 * sprite + 20, 240 - 15 * sprite, 90, 255);
}

// The sheet view on the real window: sprites of one colour each inside a transparent margin,
// packed by MaxRects, trimmed, on several small sheets.
class SheetViewTest : public RealWindowTest {
  protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so without this check the code
        // below could use a platform or app that was never made.
        if (HasFatalFailure()) return;
        std::vector<std::string> paths;
        for (int i = 0; i < kSprites; ++i) {
            // Widths run from 20 to 36 and heights from 18 to 35. The loops leave margins of 3
            // left, 4 right, 4 top and 3 bottom, so sprite 0, at 20 x 18, has a solid part of 13 x
            // 11.
            QImage image(20 + i * 3 % 17, 18 + i * 5 % 19, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            for (int y = 4; y < image.height() - 3; ++y) {
                for (int x = 3; x < image.width() - 4; ++x) image.setPixelColor(x, y, colourOf(i));
            }
            const QString png = folder.filePath(QStringLiteral("s%1.png").arg(i));
            ASSERT_TRUE(image.save(png, "PNG"));
            paths.push_back(png.toStdString());
        }
        app->handleDrop(paths);
        ASSERT_EQ(doc().elements.size(), static_cast<std::size_t>(kSprites));
        qobject_cast<QTabWidget*>(platform->widgetFor(sidePanel))->setCurrentIndex(1);
    }

    QWidget& field(const std::string& key) {
        for (const AtlasField& f : atlasFields()) {
            if (f.key == key) return *platform->widgetFor(f.id);
        }
        ADD_FAILURE() << key;
        return *platform->mainWindow();
    }
    // Steps count from the current entry, so the result depends on what was chosen before.
    void chooseDown(const std::string& key, int steps) {
        auto& box = *qobject_cast<QComboBox*>(&field(key));
        box.setFocus();
        for (int i = 0; i < steps; ++i) QTest::keyClick(&box, Qt::Key_Down);
    }
    void typeInto(const std::string& key, const QString& text) {
        auto& line = *qobject_cast<QLineEdit*>(&field(key));
        QTest::mouseClick(&line, Qt::LeftButton);
        // Selects the old text, so that typing replaces it instead of adding to it.
        QTest::keyClick(&line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&line, text);
        QTest::keyClick(&line, Qt::Key_Return);
    }
    // Toggles rather than sets: a second call with the same key clears the box again.
    void tick(const std::string& key) { qobject_cast<QCheckBox*>(&field(key))->click(); }

    // The trimmed MaxRects multipack.
    void packOnSmallSheets() {
        // The steps and ticks are relative to a fresh fixture, so call this once per test.
        // Trimmed, the 14 sprites cover 5549 pixels, more than the 4096 of a 64 x 64 sheet, so
        // they cannot share one.
        chooseDown("algorithm", 2);
        tick("trim");
        chooseDown("size", 1);
        typeInto("max-size", "64");
        tick("multipack");
    }

    SheetTabs& view() { return *qobject_cast<SheetTabs*>(platform->widgetFor(sheetView)); }

    // Builds the atlas, keeping what the result box shows.
    void build() {
        const QString project = folder.filePath("level.vorlim");
        // Both answers are queued before the shortcut, because the scripted platform takes them
        // while the dialogs run. The frames are copied while the box is open, one list per tab; if
        // it holds no SheetTabs, builtFrames stays empty.
        platform->fileAnswers.push_back([project](QFileDialog&) { return QStringList{project}; });
        platform->messageAnswers.push_back([this](QMessageBox& box) {
            if (const auto* sheets = box.findChild<SheetTabs*>()) {
                for (int tab = 0; tab < sheets->tabs()->count(); ++tab) {
                    builtFrames.push_back(sheets->page(tab)->frames());
                }
            }
            return QMessageBox::Ok;
        });
        QTest::keyClick(platform->mainWindow(), Qt::Key_B, Qt::ControlModifier);
    }

    // In tab order, so an index here also picks the sheet's file. A second build() would append to
    // it.
    std::vector<std::vector<PixelRect>> builtFrames;
};

bool samePixels(const QImage& shown, const Image& written) {
    if (shown.width() != written.width || shown.height() != written.height) return false;
    // Compares raw bytes, so both images must store their channels in the same order. Going row by
    // row leaves out any padding at line ends.
    for (int y = 0; y < written.height; ++y) {
        if (std::memcmp(shown.constScanLine(y), written.row(y), written.rowBytes()) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(SheetViewTest, AfterASettingsChangeShowsWhatBuildAtlasWritesOneTabPerSheet) {
    platform->menuAction(kCommandPackedSheet)->trigger();
    EXPECT_TRUE(view().isVisible());
    EXPECT_FALSE(platform->widgetFor(canvasArea)->isVisible());
    packOnSmallSheets();
    build();
    ASSERT_GE(builtFrames.size(), 2u) << "a multipack";
    std::vector<Image> written;
    for (std::size_t sheet = 0; sheet < builtFrames.size(); ++sheet) {
        // The first sheet takes the project's name and later ones add their index: level.png,
        // level-1.png, level-2.png.
        const QString name =
            sheet == 0 ? QStringLiteral("level.png") : QStringLiteral("level-%1.png").arg(sheet);
        std::optional<Image> read = loadImageFile(folder.filePath(name).toStdString());
        ASSERT_TRUE(read) << name.toStdString();
        written.push_back(std::move(*read));
    }
    // The view shows the newest pack once its quiet time and the pack have passed.
    const auto showsTheBuild = [&] {
        // The count is checked first, since the loop uses the tab number as an index into both
        // vectors.
        if (view().tabs()->count() != static_cast<int>(written.size())) return false;
        for (int tab = 0; tab < view().tabs()->count(); ++tab) {
            const SheetPage& page = *view().page(tab);
            if (page.frames() != builtFrames[static_cast<std::size_t>(tab)]) return false;
            if (!samePixels(page.picture(), written[static_cast<std::size_t>(tab)])) return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsTheBuild, 20000));
    EXPECT_TRUE(view().note()->text().isEmpty()) << view().note()->text().toStdString();
    EXPECT_TRUE(view().figure()->text().startsWith(
        QStringLiteral("%1 x %2, ").arg(written[0].width).arg(written[0].height)))
        << view().figure()->text().toStdString();

    platform->menuAction(kCommandPackedSheet)->trigger();
    EXPECT_FALSE(view().isVisible());
    EXPECT_TRUE(platform->widgetFor(canvasArea)->isVisible());
}

TEST_F(SheetViewTest, ClickingAFrameSelectsItsSpriteOnEveryTab) {
    packOnSmallSheets();
    qobject_cast<QCheckBox*>(platform->widgetFor(sheetViewBox))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().tabs()->count() >= 2; }, 20000));
    auto& list = *qobject_cast<QListWidget*>(platform->widgetFor(spriteList));
    for (const int tab : {0, 1}) {
        view().tabs()->setCurrentIndex(tab);
        SheetPage& page = *view().page(tab);
        ASSERT_FALSE(page.frames().empty());
        const PixelRect frame = page.frames().back();
        // A frame's centre lies in the sprite's solid part, so its colour gives the sprite's
        // index.
        const QColor there =
            page.picture().pixelColor(frame.left + frame.width / 2, frame.top + frame.height / 2);
        int sprite = -1;
        for (int i = 0; i < kSprites; ++i) {
            if (colourOf(i) == there) sprite = i;
        }
        ASSERT_GE(sprite, 0) << "the frame shows one sprite's colour";
        // frameCentre() gives a point on the page widget, which moves with the zoom, whereas the
        // frame above is in picture pixels.
        QTest::mouseClick(&page, Qt::LeftButton, {},
                          page.frameCentre(static_cast<int>(page.frames().size()) - 1));
        EXPECT_EQ(doc().selectedIndex, sprite) << "tab " << tab;
        ASSERT_NE(list.currentItem(), nullptr);
        EXPECT_EQ(list.currentItem()->text().trimmed(), QStringLiteral("s%1").arg(sprite));
    }
}

TEST_F(SheetViewTest, CtrlWheelZoomsAboutThePointerAndTheOutlinesCanBeTurnedOff) {
    platform->menuAction(kCommandPackedSheet)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().tabs()->count() == 1; }, 20000));
    SheetPage& page = *view().page(0);
    const int before = page.zoomStep();
    const int last = static_cast<int>(page.frames().size()) - 1;
    const QPoint centre = page.frameCentre(last);
    // An angle of 120 is one notch of a common wheel, hence the single zoom step expected.
    // sendEvent delivers it before returning, so the result can be read at once.
    QWheelEvent wheel(QPointF(10, 10), page.mapToGlobal(QPointF(10, 10)), {}, {0, 120},
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&page, &wheel);
    EXPECT_EQ(page.zoomStep(), zoomInStep(before));
    EXPECT_GT(page.frameCentre(last).x(), centre.x()) << "the frames are drawn larger";

    // Grabbed after the zoom, so that the zoom cannot account for a difference between the two
    // pictures.
    const QImage outlined = page.grab().toImage();
    view().outlinesBox()->click();
    EXPECT_NE(page.grab().toImage(), outlined) << "the outlines are gone";
}

TEST_F(SheetViewTest, AnImageRewrittenOnDiskIsPackedAgain) {
    platform->menuAction(kCommandPackedSheet)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().tabs()->count() == 1; }, 20000));
    const auto centreOfSprite = [&](const QColor& colour) -> std::optional<QPoint> {
        const SheetPage& page = *view().page(0);
        for (const PixelRect& frame : page.frames()) {
            const QPoint centre(frame.left + frame.width / 2, frame.top + frame.height / 2);
            if (page.picture().pixelColor(centre) == colour) return centre;
        }
        return std::nullopt;
    };
    const std::optional<QPoint> first = centreOfSprite(colourOf(0));
    ASSERT_TRUE(first);

    // The same size, so the document's text stays as it was: only the pixels changed.
    const QImage before(folder.filePath("s0.png"));
    QImage after(before.size(), QImage::Format_ARGB32);
    // Blue cannot be confused with a sprite's colour, whose blue part is 90.
    after.fill(Qt::blue);
    ASSERT_TRUE(after.save(folder.filePath("s0.png"), "PNG"));
    // The test does not tell the program about the new file, it only waits. It looks at the old
    // point, so it relies on the sprite still covering that point after the new pack.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view().page(0)->picture().pixelColor(*first) == QColor(Qt::blue); }, 20000));
}

}  // namespace
}  // namespace vorlim::qt::testing
