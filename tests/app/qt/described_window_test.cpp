#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "app/application.h"
#include "real_window_fixture.h"

namespace vorlim::qt::testing {
namespace {

// The window as the program first made it, started with a settings file that was never written:
// whatever optional view the program has, this is what shows until the user asks for more.
class DescribedWindowTest : public RealWindowTest {
  protected:
    QMainWindow& window() { return *platform->mainWindow(); }
    QWidget& widget(int id) { return *platform->widgetFor(id); }

    void expectTheDescribedWindow() {
        SCOPED_TRACE("the described window");
        EXPECT_EQ(window().windowTitle(), "Vorlim Spritesheet Generator (v1.2)");
        EXPECT_EQ(window().size(), QSize(1280, 768));
        EXPECT_TRUE(window().statusBar()->isHidden());
        EXPECT_TRUE(widget(filterField).isHidden());
        expectControlPlaces();
        expectTheDescribedMenus();
        expectTheLayoutDialogs();
        expectTheFocusOrder();
    }

    // The four resizable controls from the layout formulas, at three window sizes.
    void expectControlPlaces() {
        for (const QSize size : {QSize(1280, 768), QSize(1000, 600), QSize(1000, 380)}) {
            window().resize(size);
            const int w = size.width(), h = size.height();
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            EXPECT_EQ(widget(sidePanel).geometry(), QRect(5, 5, 215, h - 10));
            EXPECT_EQ(widget(canvasArea).geometry(), QRect(225, 5, w - 235, h - 30));
            EXPECT_EQ(widget(spriteList).geometry(), QRect(5, 40, 200, std::max(0, h - 390)));
            EXPECT_EQ(widget(propertyFrame).geometry(), QRect(5, h - 345, 200, 300));
        }
        window().resize(1280, 768);
    }

    // The first menus' items, in their order, with their texts and no keys of their own.
    void expectTheDescribedMenus() {
        const std::vector<std::pair<QString, QStringList>> described = {
            {"File", {"&New", "&Open...", "&Save Layout...", "&Export Spritesheet...", "E&xit"}},
            {"Edit", {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y"}},
            {"View", {"&Grid"}},
            {"Canvas", {"512 x 512", "1024 x 1024", "2048 x 2048", "4096 x 4096"}},
            {"Help", {"&About..."}},
        };
        const QList<QAction*> menus = window().menuBar()->actions();
        ASSERT_EQ(menus.size(), static_cast<qsizetype>(described.size()));
        for (std::size_t m = 0; m < described.size(); ++m) {
            EXPECT_EQ(menus[m]->text(), described[m].first);
            QStringList texts;
            for (QAction* item : menus[m]->menu()->actions()) {
                if (!described[m].second.contains(item->text())) continue;
                texts.append(item->text());
                EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
            }
            EXPECT_EQ(texts, described[m].second);
        }
        EXPECT_TRUE(platform->menuAction(kCommandGrid)->isChecked());
        EXPECT_TRUE(platform->menuAction(kCommandCanvas1024)->isChecked());
    }

    // Load Layout and Save Layout: their titles, two filters, the first chosen.
    void expectTheLayoutDialogs() {
        const QStringList filters = {"SpriteSheet Layout (*.layout)", "All Files (*)"};
        const auto check = [&](const char* title) {
            return [=](QFileDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), title);
                EXPECT_EQ(dialog.nameFilters(), filters);
                EXPECT_EQ(dialog.selectedNameFilter(), filters.front());
                if (dialog.acceptMode() == QFileDialog::AcceptSave) {
                    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
                    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
                }
                return QStringList{};
            };
        };
        const int shown = platform->fileDialogsShown;
        platform->fileAnswers.push_back(check("Load Layout"));
        platform->menuAction(kCommandOpen)->trigger();
        platform->fileAnswers.push_back(check("Save Layout"));
        platform->menuAction(kCommandSaveLayout)->trigger();
        EXPECT_EQ(platform->fileDialogsShown, shown + 2);
    }

    // Tab goes from "Layout" to the list (Delete is disabled), Shift+Tab back.
    void expectTheFocusOrder() {
        widget(layoutButton).setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(widget(layoutButton).hasFocus());
        QTest::keyClick(&widget(layoutButton), Qt::Key_Tab);
        EXPECT_TRUE(widget(spriteList).hasFocus());
        QTest::keyClick(&widget(spriteList), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(widget(layoutButton).hasFocus());
    }
};

TEST_F(DescribedWindowTest, IsTheDefaultAndComesBackWhenEveryOptionalViewIsTurnedOff) {
    expectTheDescribedWindow();

    // Every optional view on: the status bar below the described area, the filter above the
    // list, sprites at full resolution.
    platform->menuAction(kCommandStatusBar)->trigger();
    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);
    platform->menuAction(kCommandFullResolution)->trigger();
    EXPECT_TRUE(window().statusBar()->isVisible());
    EXPECT_EQ(window().size(), QSize(1280, 768 + window().statusBar()->height()));
    EXPECT_TRUE(widget(filterField).isVisible());
    EXPECT_TRUE(widget(filterField).hasFocus());
    EXPECT_EQ(widget(filterField).geometry(), QRect(5, 40, 200, 25));
    EXPECT_EQ(widget(spriteList).geometry(), QRect(5, 70, 200, 348));
    EXPECT_TRUE(platform->menuAction(kCommandFullResolution)->isChecked());
    // From the list, Shift+Tab reaches the filter above it.
    widget(spriteList).setFocus(Qt::TabFocusReason);
    QTest::keyClick(&widget(spriteList), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(widget(filterField).hasFocus());

    // And off again.
    platform->menuAction(kCommandStatusBar)->trigger();
    QTest::keyClick(&widget(filterField), Qt::Key_Escape);
    platform->menuAction(kCommandFullResolution)->trigger();
    EXPECT_FALSE(platform->menuAction(kCommandFullResolution)->isChecked());
    expectTheDescribedWindow();
}

}  // namespace
}  // namespace vorlim::qt::testing
