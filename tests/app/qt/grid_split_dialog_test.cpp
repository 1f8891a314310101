// File > Split Grid Sheet... in the real window: its dialog's preview follows the fields as they
// are typed, OK waits for a grid that fits, and the cells it accepts come into the document.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

class GridSplitDialogTest : public RealWindowTest {
  protected:
    // A 3 x 2 sheet of 8 x 8 cells, green but for the last, which is transparent.
    QString writeSheet() {
        QImage sheet(24, 16, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                if (y < 8 || x < 16) sheet.setPixel(x, y, qRgb(0, 160, 0));
            }
        }
        const QString path = folder.filePath("hero.png");
        EXPECT_TRUE(sheet.save(path, "PNG"));
        return path;
    }

    QAction* splitItem() {
        for (const Command& command : commands()) {
            if (std::string(command.caption) == "Split &Grid Sheet...") {
                return platform->menuAction(command.id);
            }
        }
        return nullptr;
    }
};

template <typename T>
T& part(GridSplitDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!widget) throw std::runtime_error(std::string("no ") + name + " in the dialog");
    return *widget;
}

// On its box, as a user clicks it.
void tick(QCheckBox& box) {
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
}

void typeInto(QLineEdit& field, const QString& text) {
    field.selectAll();
    QTest::keyClicks(&field, text);
}

TEST_F(GridSplitDialogTest, ThePreviewFollowsTheFieldsAndOkAddsTheCells) {
    const QString sheet = writeSheet();
    QAction* item = splitItem();
    ASSERT_NE(item, nullptr);
    platform->fileAnswers.push_back([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Split Grid Sheet");
        return QStringList{sheet};
    });
    bool answered = false;
    platform->gridSplitAnswers.push_back([&](GridSplitDialog& dialog) {
        answered = true;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), "Split Grid Sheet");
        EXPECT_EQ(part<QLineEdit>(dialog, "folder").text(), folder.filePath("hero cells"));
        QPushButton& ok = *part<QDialogButtonBox>(dialog, "").button(QDialogButtonBox::Ok);
        QLabel& summary = part<QLabel>(dialog, "summary");
        // The first guess, cells of 32 x 32, does not fit the sheet.
        EXPECT_FALSE(ok.isEnabled());
        EXPECT_EQ(summary.text(), "A cell of 32x32 does not fit in the 24x16 sheet.");

        typeInto(part<QLineEdit>(dialog, "across"), "8");
        typeInto(part<QLineEdit>(dialog, "down"), "8");
        EXPECT_TRUE(ok.isEnabled());
        EXPECT_EQ(summary.text(), "6 cells of 8x8 (3 x 2).");
        // 24 x 16 grows eight times; the last cell's middle shows the checkerboard.
        const auto shown = [&] { return part<QLabel>(dialog, "preview").pixmap().toImage(); };
        EXPECT_EQ(shown().size(), QSize(192, 128));
        const QRgb before = shown().pixel(160, 100);
        EXPECT_EQ(qRed(before), qGreen(before));

        tick(part<QCheckBox>(dialog, "skipEmpty"));
        const QRgb crossed = shown().pixel(160, 100);
        EXPECT_GT(qRed(crossed), 2 * qGreen(crossed)) << "the empty cell is not marked";
        EXPECT_EQ(summary.text(), "6 cells of 8x8 (3 x 2), 1 empty one left out.");

        // The same numbers read as columns and rows; 3 x 2 cuts the same grid again.
        QTest::mouseClick(&part<QRadioButton>(dialog, "byGrid"), Qt::LeftButton);
        EXPECT_EQ(summary.text(), "64 cells of 3x2 (8 x 8), 8 empty ones left out.");
        typeInto(part<QLineEdit>(dialog, "across"), "3");
        typeInto(part<QLineEdit>(dialog, "down"), "2");
        EXPECT_EQ(summary.text(), "6 cells of 8x8 (3 x 2), 1 empty one left out.");
        tick(part<QCheckBox>(dialog, "rowAnimations"));
        return ok.isEnabled();
    });
    item->trigger();
    ASSERT_TRUE(answered);
    EXPECT_EQ(platform->messageBoxesShown, 0);
    ASSERT_EQ(doc().elements.size(), 5u);
    EXPECT_EQ(doc().elements[0].name, "hero_00_00");
    EXPECT_EQ(doc().elements[4].name, "hero_01_01");
    EXPECT_TRUE(QDir(folder.filePath("hero cells")).exists("hero_00_02.png"));
    EXPECT_FALSE(QDir(folder.filePath("hero cells")).exists("hero_01_02.png"));
}

}  // namespace
}  // namespace vorlim::qt::testing
