#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "app/application.h"
#include "app/atlas_panel.h"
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
            for (const QLabel* label : box.findChildren<QLabel*>()) {
                if (!label->pixmap().isNull()) pictures.push_back(label->pixmap().size());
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
    EXPECT_EQ(pictures, std::vector<QSize>{QSize(512, 512)}) << "the sheet, shown whole";
    EXPECT_TRUE(std::filesystem::exists(project.toStdString()));
    EXPECT_TRUE(std::filesystem::exists(folder.filePath("level.png").toStdString()));
    EXPECT_TRUE(std::filesystem::exists(folder.filePath("level.xml").toStdString()));
}

}  // namespace
}  // namespace vorlim::qt::testing
