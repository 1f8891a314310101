/*
 * Checks that the 9-slice preview keeps a sprite's corners at their size and stretches what lies
 * between them. The test adds an image through the real window, sets the sprite's borders and
 * opens the preview from the menu. The scripted dialog answer resizes the preview and copies out
 * its picture and size text, which are compared once the menu call has returned.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>

#include "app/qt/nine_slice_preview.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

int commandNamed(const char* caption) {
    for (const Command& command : commands()) {
        if (std::string(command.caption) == caption) return command.id;
    }
    return 0;
}

TEST_F(RealWindowTest, TheNineSlicePreviewStretchesTheSelectedSpriteToItsSize) {
    // Red corners of 4 pixels round a blue centre.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (const QPoint corner : {QPoint(0, 0), QPoint(8, 0), QPoint(0, 8), QPoint(8, 8)}) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) image.setPixel(corner + QPoint(x, y), qRgb(255, 0, 0));
    }
    const QString path = folder.filePath("panel.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    platform->fileAnswers.push_back([path](QFileDialog&) { return QStringList{path}; });
    QTest::mouseClick(platform->widgetFor(addButton), Qt::LeftButton);
    ASSERT_EQ(doc().elements.size(), 1u);
    // The same 4 pixels as the red blocks, so the colours change exactly where the slices meet.
    doc().elements[0].borders = AtlasInsets{4, 4, 4, 4};

    Image shown;
    QString sizeShown;
    platform->dialogAnswers.push_back([&](QDialog& dialog) {
        auto* preview = dialog.findChild<NineSlicePreview*>("nineSlicePreview");
        ASSERT_NE(preview, nullptr);
        dialog.show();
        preview->resize(40, 20);  // as dragging the box's corner does
        shown = preview->stretched();
        sizeShown = dialog.findChild<QLabel*>("nineSliceSize")->text();
    });
    platform->menuAction(commandNamed("9-Slice &Preview..."))->trigger();

    ASSERT_EQ(shown.width, 40);
    ASSERT_EQ(shown.height, 20);
    EXPECT_EQ(sizeShown, "40 x 20");
    const Rgba8 red{255, 0, 0, 255};
    const Rgba8 blue{0, 0, 255, 255};
    // The corners keep their 4 pixels; the centre fills the rest.
    EXPECT_EQ(shown.pixel(3, 3), red);
    EXPECT_EQ(shown.pixel(36, 16), red);
    // At 40 x 20 the corners cover x 0 to 3 and 36 to 39, y 0 to 3 and 16 to 19, so (4, 4) and
    // (35, 15) are the first and last pixels of the centre.
    EXPECT_EQ(shown.pixel(4, 4), blue);
    EXPECT_EQ(shown.pixel(35, 15), blue);
    EXPECT_EQ(shown.pixel(20, 2), blue);  // the top edge between the corners
}

}  // namespace
}  // namespace vorlim::qt::testing
