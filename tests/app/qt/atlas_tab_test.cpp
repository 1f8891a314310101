#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <set>

#include "app/animation_panel.h"
#include "app/application.h"
#include "app/atlas_panel.h"
#include "app/qt/animation_preview.h"
#include "app/qt/sheet_tabs.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The Atlas tab and Build Atlas on the real window, driven with real key and mouse events.
class AtlasTabTest : public RealWindowTest {
  protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        if (HasFatalFailure()) return;
        tabs().setCurrentIndex(1);
    }

    QTabWidget& tabs() { return *qobject_cast<QTabWidget*>(platform->widgetFor(sidePanel)); }
    QWidget& field(const std::string& key) {
        for (const AtlasField& f : atlasFields()) {
            if (f.key == key) return *platform->widgetFor(f.id);
        }
        ADD_FAILURE() << key;
        return *platform->mainWindow();
    }
    QLineEdit& line(const std::string& key) { return *qobject_cast<QLineEdit*>(&field(key)); }

    void typeInto(const std::string& key, const QString& text) {
        QTest::mouseClick(&line(key), Qt::LeftButton);
        QTest::keyClick(&line(key), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&line(key), text);
        QTest::keyClick(&line(key), Qt::Key_Tab);
    }

    // Answers the next message box, keeping its text.
    void expectMessage() {
        platform->messageAnswers.push_back([this](QMessageBox& box) {
            shown.push_back(box.text());
            if (const auto* sheets = box.findChild<qt::SheetTabs*>()) {
                for (int tab = 0; tab < sheets->tabs()->count(); ++tab) {
                    pictures.push_back(sheets->page(tab)->picture().size());
                }
            }
            return QMessageBox::Ok;
        });
    }

    QStringList shown;
    std::vector<QSize> pictures;
};

TEST_F(AtlasTabTest, FieldsChangeTheSettingsRefuseBadValuesAndUndo) {
    EXPECT_EQ(tabs().tabText(0), "Sprites");
    EXPECT_EQ(tabs().tabText(1), "Atlas");
    auto& algorithm = *qobject_cast<QComboBox*>(&field("algorithm"));
    EXPECT_EQ(algorithm.currentText(), "canvas");
    algorithm.setFocus();
    QTest::keyClick(&algorithm, Qt::Key_Down);
    EXPECT_EQ(algorithm.currentText(), "rows");
    EXPECT_EQ(app->editor().history.undoStack.size(), 2u) << "the choice is an edit";

    expectMessage();
    typeInto("padding", "-1");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("whole number from 0 to 8192, not '-1'"))
        << shown[0].toStdString();
    EXPECT_EQ(line("padding").text(), "0");
    EXPECT_EQ(app->editor().history.undoStack.size(), 2u);

    typeInto("padding", "2");
    EXPECT_EQ(shown.size(), 1) << "no message for a good value";
    EXPECT_EQ(app->editor().history.undoStack.size(), 3u);
    QTest::keyClick(platform->mainWindow(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line("padding").text(), "0");
    EXPECT_EQ(algorithm.currentText(), "rows");
    QTest::keyClick(platform->mainWindow(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(line("padding").text(), "2");
}

TEST_F(AtlasTabTest, CtrlBBuildsTheAtlasAndShowsWhatWasWritten) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString png = folder.filePath("red.png");
    ASSERT_TRUE(image.save(png, "PNG"));
    app->handleDrop({png.toStdString()});
    ASSERT_EQ(app->editor().doc.elements.size(), 1u);

    const QString project = folder.filePath("level.vorlim");
    platform->fileAnswers.push_back([project](QFileDialog&) { return QStringList{project}; });
    expectMessage();
    QTest::keyClick(platform->mainWindow(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("level.png: 1024 x 1024, 1 frame")) << shown[0].toStdString();
    EXPECT_EQ(pictures, std::vector<QSize>{QSize(1024, 1024)}) << "the sheet, at its own size";
    EXPECT_TRUE(std::filesystem::exists(project.toStdString()));
    EXPECT_TRUE(std::filesystem::exists(folder.filePath("level.png").toStdString()));
    EXPECT_TRUE(std::filesystem::exists(folder.filePath("level.xml").toStdString()));
}

// Whether `widget`'s whole height and its left edge lie in the visible part of the scroll area
// around its tab page (the page's right margin may go under the scroll bar).
bool seenInItsTab(QWidget& widget) {
    QWidget* page = widget.parentWidget();
    auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    if (!area) return false;
    const QRect inViewport(widget.mapTo(area->viewport(), QPoint(0, 0)), widget.size());
    const QRect view = area->viewport()->rect();
    return inViewport.top() >= view.top() && inViewport.bottom() <= view.bottom() &&
           inViewport.left() >= view.left() && inViewport.left() < view.right();
}

TEST_F(AtlasTabTest, EveryFieldGetsTheFocusAndIsSeenInAShortWindow) {
    platform->mainWindow()->resize(1024, 600);
    QCoreApplication::processEvents();
    const AtlasField& lastField = atlasFields().back();
    EXPECT_FALSE(seenInItsTab(*platform->widgetFor(lastField.id)))
        << "the last option lies below the short tab at first";

    const auto keyOf = [](const AtlasField& f) {
        return f.key + (f.format ? std::string(f.format->name) : "");
    };
    std::set<std::string> reached;
    field("algorithm").setFocus(Qt::TabFocusReason);
    for (int press = 0; press < 300 && !reached.count(keyOf(lastField)); ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        for (const AtlasField& f : atlasFields()) {
            if (platform->widgetFor(f.id) != focused) continue;
            reached.insert(keyOf(f));
            EXPECT_TRUE(seenInItsTab(*focused)) << f.key;
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (const AtlasField& f : atlasFields()) {
        EXPECT_TRUE(reached.count(keyOf(f))) << f.key << " never had the focus";
    }
    EXPECT_EQ(platform->messageBoxesShown, 0) << "fields passed through, untouched, refuse nothing";
}

TEST_F(AtlasTabTest, TheAnimationsTabScrollsToItsPreviewInAShortWindow) {
    tabs().setCurrentIndex(2);
    platform->mainWindow()->resize(1024, 600);
    QCoreApplication::processEvents();
    QWidget& preview = *platform->widgetFor(animationPreview);
    EXPECT_FALSE(seenInItsTab(preview));
    auto* area = qobject_cast<QScrollArea*>(preview.parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(seenInItsTab(preview));
}

// The page scrolls under a passing wheel (the choice leaves the wheel to it) and no choice
// changes on the way.
TEST_F(AtlasTabTest, AWheelOverAnUnfocusedChoiceChangesNothing) {
    auto& names = *qobject_cast<QComboBox*>(&field("names"));
    const QString before = names.currentText();
    const QPointF middle(names.width() / 2.0, names.height() / 2.0);
    QWheelEvent wheel(middle, names.mapToGlobal(middle), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&names, &wheel);
    EXPECT_FALSE(wheel.isAccepted()) << "left to the page";
    EXPECT_EQ(names.currentText(), before);
    EXPECT_EQ(app->editor().history.undoStack.size(), 1u);

    names.setFocus();
    QWheelEvent focused(middle, names.mapToGlobal(middle), {}, QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&names, &focused);
    EXPECT_NE(names.currentText(), before) << "a focused choice takes the wheel";
    EXPECT_EQ(app->editor().history.undoStack.size(), 2u) << "as an edit";
}

TEST_F(AtlasTabTest, ASectionFoldsAndTheOnesBelowMoveUp) {
    QToolButton* packing = nullptr;
    for (auto* heading : tabs().widget(1)->findChildren<QToolButton*>()) {
        if (heading->text() == "Packing") packing = heading;
    }
    ASSERT_NE(packing, nullptr);
    const int sizeTop = field("size").y();
    QTest::mouseClick(packing, Qt::LeftButton);
    EXPECT_TRUE(field("padding").isHidden());
    EXPECT_TRUE(field("rotate").isHidden());
    EXPECT_LT(field("size").y(), sizeTop);
    QTest::mouseClick(packing, Qt::LeftButton);
    EXPECT_FALSE(field("padding").isHidden());
    EXPECT_EQ(field("size").y(), sizeTop);
    EXPECT_EQ(app->editor().history.undoStack.size(), 1u) << "folding is no edit";
}

TEST_F(AtlasTabTest, EnterAppliesAFieldAndARefusalKeepsItsField) {
    QTest::mouseClick(&line("padding"), Qt::LeftButton);
    QTest::keyClick(&line("padding"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&line("padding"), "3");
    QTest::keyClick(&line("padding"), Qt::Key_Return);
    EXPECT_EQ(app->editor().history.undoStack.size(), 2u) << "Enter applied the value";
    EXPECT_TRUE(line("padding").hasFocus()) << "Enter keeps the field";

    expectMessage();
    QTest::keyClick(&line("padding"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&line("padding"), "x");
    QTest::mouseClick(&line("border"), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("Padding")) << shown[0].toStdString();
    EXPECT_TRUE(line("padding").hasFocus()) << "the refused field, not the one clicked";
    EXPECT_EQ(line("padding").text(), "3");
}

// The window names the setting by its caption and says what to tick; the CLI keeps its words.
TEST_F(AtlasTabTest, ARotationRefusalSpeaksTheTabsWords) {
    const auto box = [&](std::string_view format) -> QWidget& {
        for (const AtlasField& f : atlasFields()) {
            if (f.format && f.format->name == format) return *platform->widgetFor(f.id);
        }
        ADD_FAILURE() << format;
        return *platform->mainWindow();
    };
    auto& algorithm = *qobject_cast<QComboBox*>(&field("algorithm"));
    algorithm.setFocus();
    while (algorithm.currentText() != "maxrects" &&
           algorithm.currentIndex() + 1 < algorithm.count()) {
        QTest::keyClick(&algorithm, Qt::Key_Down);
    }
    QTest::mouseClick(&field("rotate"), Qt::LeftButton);
    ASSERT_TRUE(qobject_cast<QCheckBox*>(&field("rotate"))->isChecked());
    expectMessage();
    QTest::mouseClick(&box("libgdx"), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].toStdString(),
              "The value is refused: 'Rotate' cannot serve 'starling' and 'libgdx' at once: they "
              "turn sprites opposite ways; untick 'Rotate' or one of 'starling' and 'libgdx'");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(&box("libgdx"))->isChecked());

    expectMessage();
    // On its box: a short caption leaves the middle of the row unclickable.
    QTest::mouseClick(&box("css"), Qt::LeftButton, {}, QPoint(8, box("css").height() / 2));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].endsWith("; untick 'Rotate'")) << shown[1].toStdString();
}

// The preview held and stepped frame by frame, its readout following, and played on.
TEST_F(AtlasTabTest, ThePreviewPausesStepsAndPlaysOn) {
    for (const char* name : {"run_01.png", "run_02.png", "run_03.png"}) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(folder.filePath(name), "PNG"));
        app->handleDrop({folder.filePath(name).toStdString()});
    }
    tabs().setCurrentIndex(2);
    QTest::mouseClick(platform->widgetFor(findAnimationsButton), Qt::LeftButton);
    auto& preview = *dynamic_cast<AnimationPreview*>(platform->widgetFor(animationPreview));
    auto& playPause = *qobject_cast<QPushButton*>(platform->widgetFor(playPauseButton));
    ASSERT_TRUE(preview.playing());
    EXPECT_EQ(playPause.text(), "Pause");

    QTest::mouseClick(platform->widgetFor(nextFrameButton), Qt::LeftButton);
    EXPECT_FALSE(preview.playing());
    EXPECT_EQ(playPause.text(), "Play");
    const int held = preview.shownFrame();
    QTest::mouseClick(platform->widgetFor(nextFrameButton), Qt::LeftButton);
    EXPECT_EQ(preview.shownFrame(), (held + 1) % 3);
    QTest::mouseClick(platform->widgetFor(previousFrameButton), Qt::LeftButton);
    QTest::mouseClick(platform->widgetFor(previousFrameButton), Qt::LeftButton);
    EXPECT_EQ(preview.shownFrame(), (held + 2) % 3) << "round past the first";
    EXPECT_TRUE(preview.readout().startsWith(QString("%1 / 3, ").arg((held + 2) % 3 + 1)))
        << preview.readout().toStdString();
    EXPECT_TRUE(preview.readout().endsWith(" fps"));

    QTest::mouseClick(&playPause, Qt::LeftButton);
    EXPECT_TRUE(preview.playing());
    EXPECT_EQ(playPause.text(), "Pause");
    QTest::mouseClick(&playPause, Qt::LeftButton);
    EXPECT_FALSE(preview.playing());
    EXPECT_EQ(app->editor().history.undoStack.size(), 5u) << "three adds and the animation only";
}

}  // namespace
}  // namespace vorlim::qt::testing
