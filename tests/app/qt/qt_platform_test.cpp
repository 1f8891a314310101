#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "app/main_window.h"
#include "app/qt/canvas_widget.h"
#include "qt_test_support.h"

namespace vorlim::qt::testing {
namespace {

constexpr int kFieldIds[] = {nameField, xField, yField, widthField, heightField};
constexpr int kNumberFieldIds[] = {xField, yField, widthField, heightField};

// The platform alone with the program's real window, menus and controls, and a handler that
// records every event.
class QtPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        platform = std::make_unique<ScriptedQtPlatform>();
        ASSERT_TRUE(platform->openMainWindow(kStartInnerWidth, kStartInnerHeight, "Vorlim"));
        platform->setMenuBar(menuBarOf(commands()));
        platform->addShortcut("Ctrl+Z", kCommandUndo);
        platform->addShortcut("Ctrl+Y", kCommandRedo);
        for (const ControlSpec& controlSpec :
             mainWindowControls(kStartInnerWidth, kStartInnerHeight, 1024, 1024)) {
            platform->createControl(controlSpec);
        }
        platform->setScrollInnerSize(canvasArea, 1024, 1024);
        platform->attach(
            [this](const Event& event) {
                events.push_back(event);
                return handlerResult;
            },
            [this](const std::vector<std::string>& paths) { drops.push_back(paths); });
        ASSERT_TRUE(activate(*platform->mainWindow()));
        events.clear();
    }

    QLineEdit& field(int id) { return *qobject_cast<QLineEdit*>(platform->widgetFor(id)); }
    QListWidget& list() { return *qobject_cast<QListWidget*>(platform->widgetFor(spriteList)); }
    QWidget& widget(int id) { return *platform->widgetFor(id); }

    // Focus as the user gives it: a click into the field.
    void clickInto(int id) {
        QTest::mouseClick(&widget(id), Qt::LeftButton);
        ASSERT_TRUE(widget(id).hasFocus());
    }

    std::vector<ControlEventType> typesFrom(int source) const {
        std::vector<ControlEventType> types;
        for (const Event& event : events) {
            if (event.kind == EventKind::Control && event.source == source) {
                types.push_back(event.type);
            }
        }
        return types;
    }

    void fillList(int rows) {
        for (int i = 0; i < rows; ++i) {
            platform->appendRow(spriteList, " sprite " + std::to_string(i), nullptr, 100 + i);
        }
    }

    std::unique_ptr<ScriptedQtPlatform> platform;
    std::vector<Event> events;
    std::vector<std::vector<std::string>> drops;
    bool handlerResult = true;
};

using Types = std::vector<ControlEventType>;

TEST_F(QtPlatformTest, NumberFieldsRefuseTypedNonDigits) {
    for (int id : kNumberFieldIds) {
        SCOPED_TRACE(id);
        events.clear();
        clickInto(id);
        QTest::keyClicks(&widget(id), "1-2.a+3 e,");
        EXPECT_EQ(field(id).text(), "123");
        EXPECT_EQ(typesFrom(id), Types(3, ControlEventType::Changed));
    }
}

TEST_F(QtPlatformTest, NameFieldTakesAnyTypedText) {
    clickInto(nameField);
    QTest::keyClicks(&widget(nameField), "Hero-1.b");
    EXPECT_EQ(field(nameField).text(), "Hero-1.b");
}

TEST_F(QtPlatformTest, ProgramWrittenNumberTextStaysEditable) {
    const struct {
        const char* written;
        const char* afterBackspace;
    } cases[] = {{"-3", "-"}, {"NaN", "Na"}, {"+Infinity", "+Infinit"}, {"-0", "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        platform->setText(xField, c.written);
        clickInto(xField);
        QTest::keyClick(&widget(xField), Qt::Key_End);
        events.clear();
        QTest::keyClick(&widget(xField), Qt::Key_Backspace);
        EXPECT_EQ(field(xField).text(), c.afterBackspace);
        QTest::keyClick(&widget(xField), Qt::Key_7);
        EXPECT_EQ(field(xField).text(), QString(c.afterBackspace) + "7");
        EXPECT_EQ(typesFrom(xField), Types(2, ControlEventType::Changed));
    }
}

TEST_F(QtPlatformTest, CtrlZAndCtrlYInAFieldRunTheProgramsCommands) {
    for (int id : kFieldIds) {
        SCOPED_TRACE(id);
        platform->setText(id, "12");
        clickInto(id);
        QTest::keyClick(&widget(id), Qt::Key_End);
        QTest::keyClicks(&widget(id), "34");
        events.clear();
        QTest::keyClick(&widget(id), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&widget(id), Qt::Key_Y, Qt::ControlModifier);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, EventKind::Menu);
        EXPECT_EQ(events[0].source, kCommandUndo);
        EXPECT_EQ(events[1].kind, EventKind::Menu);
        EXPECT_EQ(events[1].source, kCommandRedo);
        // The field's own undo would have taken back the typing.
        EXPECT_EQ(field(id).text(), "1234");
    }
}

TEST_F(QtPlatformTest, CtrlZReachesTheProgramFromOtherControlsToo) {
    fillList(2);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::Menu);
    EXPECT_EQ(events[0].source, kCommandUndo);
}

TEST_F(QtPlatformTest, ProgramMadeChangesRaiseNoEvents) {
    clickInto(xField);
    events.clear();
    for (int id : kFieldIds) platform->setText(id, "99");
    platform->setChecked(lockAspectBox, true);
    platform->setChecked(lockAspectBox, false);
    fillList(3);
    platform->setHighlightedRow(spriteList, 1);
    platform->setHighlightedRow(spriteList, -1);
    platform->setHighlightedRow(spriteList, 2);
    platform->clearRows(spriteList);
    platform->setEnabled(deleteButton, false);
    platform->setGeometry(propertyFrame, {5, 300, 200, 300});
    // Hiding the frame takes the focus from the field inside it: still the program's doing.
    platform->setVisible(propertyFrame, false);
    EXPECT_FALSE(widget(xField).hasFocus());
    platform->setVisible(propertyFrame, true);
    platform->setMenuChecked(kCommandGrid, false);
    platform->setMenuEnabled(kCommandUndo, false);
    platform->setScrollInnerSize(canvasArea, 2048, 2048);
    platform->resizeCanvas(canvasView, 2048, 2048);
    EXPECT_TRUE(events.empty()) << events.size() << " events, first from "
                                << (events.empty() ? 0 : events.front().source);
}

TEST_F(QtPlatformTest, EveryUserEditOfAFieldIsReportedAndFocusLossToo) {
    clickInto(nameField);
    QTest::keyClicks(&widget(nameField), "ab");
    QTest::keyClick(&widget(nameField), Qt::Key_Backspace);
    QApplication::clipboard()->setText("cd");
    QTest::keyClick(&widget(nameField), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field(nameField).text(), "acd");
    EXPECT_EQ(typesFrom(nameField), Types(4, ControlEventType::Changed));

    QTest::keyClick(&widget(nameField), Qt::Key_Tab);
    EXPECT_EQ(typesFrom(nameField).back(), ControlEventType::LostFocus);
    clickInto(yField);
    EXPECT_EQ(typesFrom(xField), Types{ControlEventType::LostFocus});
    EXPECT_TRUE(typesFrom(yField).empty());
}

TEST_F(QtPlatformTest, ButtonsCheckBoxAndListReportUserActions) {
    QTest::mouseClick(&widget(addButton), Qt::LeftButton);
    EXPECT_EQ(typesFrom(addButton), Types{ControlEventType::Click});
    widget(layoutButton).setFocus();
    QTest::keyClick(&widget(layoutButton), Qt::Key_Space);
    EXPECT_EQ(typesFrom(layoutButton), Types{ControlEventType::Click});

    QTest::mouseClick(&widget(lockAspectBox), Qt::LeftButton);
    EXPECT_EQ(typesFrom(lockAspectBox), Types{ControlEventType::Click});
    EXPECT_TRUE(platform->isChecked(lockAspectBox));

    fillList(3);
    const QRect second = list().visualItemRect(list().item(1));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(platform->highlightedRow(spriteList), 1);
    EXPECT_EQ(platform->rowItemData(spriteList, 1), 101);
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(platform->highlightedRow(spriteList), 2);
    EXPECT_EQ(typesFrom(spriteList), Types(2, ControlEventType::SelectionChanged));
}

TEST_F(QtPlatformTest, AClickBelowTheRowsKeepsTheHighlight) {
    fillList(2);
    const QRect last = list().visualItemRect(list().item(1));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, last.center());
    ASSERT_EQ(platform->highlightedRow(spriteList), 1);
    events.clear();
    const QPoint below(last.center().x(), last.bottom() + 20);
    ASSERT_FALSE(list().indexAt(below).isValid());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(platform->highlightedRow(spriteList), 1);
    EXPECT_TRUE(typesFrom(spriteList).empty());
    // Another row still takes the highlight.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                      list().visualItemRect(list().item(0)).center());
    EXPECT_EQ(platform->highlightedRow(spriteList), 0);
}

TEST_F(QtPlatformTest, DisabledButtonRaisesNothing) {
    platform->setEnabled(deleteButton, false);
    QTest::mouseClick(&widget(deleteButton), Qt::LeftButton);
    EXPECT_TRUE(typesFrom(deleteButton).empty());
}

TEST_F(QtPlatformTest, HighlightAndSelectionStayVisibleUnfocused) {
    for (QWidget* w : {static_cast<QWidget*>(&list()), &widget(nameField), &widget(xField)}) {
        const QPalette palette = w->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            EXPECT_EQ(palette.color(QPalette::Inactive, role),
                      palette.color(QPalette::Active, role));
        }
    }
    fillList(2);
    platform->setHighlightedRow(spriteList, 1);
    platform->setText(nameField, "Hero");
    clickInto(nameField);
    field(nameField).setSelection(1, 2);
    clickInto(xField);
    EXPECT_EQ(field(nameField).selectedText(), "er");
    EXPECT_EQ(platform->highlightedRow(spriteList), 1);
    EXPECT_TRUE(list().item(1)->isSelected());
}

TEST_F(QtPlatformTest, TabAndShiftTabMoveTheFocus) {
    clickInto(nameField);
    QTest::keyClick(&widget(nameField), Qt::Key_Tab);
    EXPECT_TRUE(widget(xField).hasFocus());
    QTest::keyClick(&widget(xField), Qt::Key_Tab);
    EXPECT_TRUE(widget(yField).hasFocus());
    QTest::keyClick(&widget(yField), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(widget(xField).hasFocus());
}

TEST_F(QtPlatformTest, WindowInnerAreaCountsTheMenuBar) {
    QMainWindow& window = *platform->mainWindow();
    const WindowSize size = platform->windowSize();
    EXPECT_EQ(size.innerWidth, 1280);
    EXPECT_EQ(size.innerHeightWithMenuBar, 768);
    EXPECT_EQ(window.size(), QSize(1280, 768));
    EXPECT_TRUE(window.statusBar()->isHidden());
    const int menuHeight = window.menuBar()->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(window.centralWidget()->geometry(), QRect(0, menuHeight, 1280, 768 - menuHeight));
    // Shown, the status bar comes below the described inner area, which keeps its size.
    platform->setStatusBarVisible(true);
    const int statusHeight = window.statusBar()->height();
    EXPECT_GT(statusHeight, 0);
    EXPECT_EQ(window.size(), QSize(1280, 768 + statusHeight));
    EXPECT_EQ(window.statusBar()->geometry().top(), 768);
    EXPECT_EQ(platform->windowSize().innerHeightWithMenuBar, 768);
    EXPECT_EQ(window.centralWidget()->geometry(), QRect(0, menuHeight, 1280, 768 - menuHeight));
    platform->setStatusBarVisible(false);
    EXPECT_EQ(window.size(), QSize(1280, 768));
    EXPECT_EQ(window.windowTitle(), "Vorlim");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(256, 256));
}

TEST_F(QtPlatformTest, ControlsSitWhereTheirSpecsSayInTheirParents) {
    auto* tabs = qobject_cast<QTabWidget*>(&widget(sidePanel));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "");
    auto* area = qobject_cast<QScrollArea*>(&widget(canvasArea));
    ASSERT_NE(area, nullptr);
    int labels = 0;
    for (const ControlSpec& controlSpec : mainWindowControls(1280, 768, 1024, 1024)) {
        const PixelRect& g = controlSpec.geometry;
        const QRect expected(g.left, g.top, g.width, g.height);
        if (controlSpec.id == kNoControl) {
            // Labels have no number: find them by text inside the frame.
            for (QLabel* label : widget(propertyFrame).findChildren<QLabel*>()) {
                if (label->text().toStdString() != controlSpec.text) continue;
                ++labels;
                EXPECT_EQ(label->geometry(), expected) << controlSpec.text;
                EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            }
            continue;
        }
        SCOPED_TRACE(controlSpec.id);
        QWidget& w = widget(controlSpec.id);
        EXPECT_EQ(w.geometry(), expected);
        if (controlSpec.parent == sidePanel) {
            EXPECT_EQ(w.parentWidget(), tabs->widget(0));
        } else if (controlSpec.parent == canvasArea) {
            EXPECT_EQ(w.parentWidget(), area->widget());
        } else if (controlSpec.parent == kNoControl) {
            EXPECT_EQ(w.parentWidget(), platform->mainWindow()->centralWidget());
        }
    }
    EXPECT_EQ(labels, 7);
    EXPECT_EQ(platform->text(addButton), "Add...");
    EXPECT_EQ(platform->text(lockAspectBox), "Lock aspect ratio");
    EXPECT_EQ(area->horizontalScrollBar()->singleStep(), 16);
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), 16);
    EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(qobject_cast<QFrame*>(&widget(propertyFrame))->frameShadow(), QFrame::Raised);
}

TEST_F(QtPlatformTest, RelayoutFollowsTheWindowSize) {
    platform->mainWindow()->resize(1000, 600);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, EventKind::WindowSize);
    EXPECT_FALSE(events.back().minimized);
    EXPECT_EQ(platform->windowSize().innerWidth, 1000);
    EXPECT_EQ(platform->windowSize().innerHeightWithMenuBar, 600);
    relayout(*platform, {});
    EXPECT_EQ(widget(sidePanel).geometry(), QRect(5, 5, 215, 590));
    EXPECT_EQ(widget(canvasArea).geometry(), QRect(225, 5, 765, 570));
    EXPECT_EQ(widget(spriteList).geometry(), QRect(5, 40, 200, 210));
    EXPECT_EQ(widget(propertyFrame).geometry(), QRect(5, 255, 200, 300));

    platform->mainWindow()->resize(1000, 380);
    relayout(*platform, {});
    EXPECT_EQ(widget(spriteList).height(), 0);
}

TEST_F(QtPlatformTest, CanvasReportsADragThatLeavesItWithNegativePositions) {
    QWidget& canvas = widget(canvasView);
    QWindow* window = windowOf(canvas);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(canvas, {10, 12}));
    QTest::mouseMove(window, inWindow(canvas, {-100, 40}));
    QTest::mouseMove(window, inWindow(canvas, {-5, -3}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(canvas, {-5, -3}));

    const auto canvasEvents = [&] {
        std::vector<std::tuple<ControlEventType, int, int>> result;
        bool pressed = false;  // the pointer's way to the press is reported as hover moves
        for (const Event& e : events) {
            pressed = pressed || e.type == ControlEventType::LeftButtonDown;
            if (pressed && e.source == canvasView) result.emplace_back(e.type, e.x, e.y);
        }
        return result;
    }();
    using E = std::tuple<ControlEventType, int, int>;
    const std::vector<E> expected = {
        E{ControlEventType::LeftButtonDown, 10, 12}, E{ControlEventType::MouseMove, -100, 40},
        E{ControlEventType::MouseMove, -5, -3}, E{ControlEventType::LeftButtonUp, -5, -3}};
    EXPECT_EQ(canvasEvents, expected);
}

TEST_F(QtPlatformTest, CanvasCentreModifierAndOtherInput) {
    QWidget& canvas = widget(canvasView);
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool centre;
    } cases[] = {{Qt::NoModifier, false},
                 {Qt::AltModifier, true},
                 {Qt::ControlModifier, true},
                 {Qt::ShiftModifier, false}};
    for (const auto& c : cases) {
        events.clear();
        QTest::mousePress(&canvas, Qt::LeftButton, c.modifiers, {20, 20});
        QTest::mouseRelease(&canvas, Qt::LeftButton, c.modifiers, {20, 20});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].centreModifier, c.centre);
        EXPECT_EQ(events[1].centreModifier, c.centre);
    }
    events.clear();
    QTest::mouseClick(&canvas, Qt::RightButton, {}, {20, 20});
    // The middle button drags the view; the editor never hears of it.
    QTest::mouseClick(&canvas, Qt::MiddleButton, {}, {20, 20});
    QWheelEvent wheel(QPointF(20, 20), canvas.mapToGlobal(QPointF(20, 20)), {}, {0, -120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) EXPECT_EQ(e.type, ControlEventType::Other);
}

Image solidImage(int width, int height, Rgba8 colour) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, colour);
    }
    return image;
}

TEST_F(QtPlatformTest, CanvasKeepsThePictureAndCopiesOnlyTheChangedRect) {
    auto& canvas = *qobject_cast<CanvasWidget*>(&widget(canvasView));
    Image picture = solidImage(64, 48, {128, 128, 128, 255});
    platform->presentCanvas(canvasView, picture, boundsOf(picture));
    EXPECT_EQ(canvas.shownPicture().size(), QSize(64, 48));
    EXPECT_EQ(canvas.shownPicture().pixel(63, 47), qRgb(128, 128, 128));

    // Everything changes in the picture, but only the named rect is said to have changed.
    picture = solidImage(64, 48, {255, 100, 0, 255});
    platform->presentCanvas(canvasView, picture, {10, 5, 4, 3});
    const QImage& shown = canvas.shownPicture();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 5 && y < 8;
            ASSERT_EQ(shown.pixel(x, y), inside ? qRgb(255, 100, 0) : qRgb(128, 128, 128))
                << x << "," << y;
        }
    }
    // A rect reaching outside the picture is clipped; a new size replaces the copy whole.
    platform->presentCanvas(canvasView, picture, {60, 40, 100, 100});
    EXPECT_EQ(canvas.shownPicture().pixel(63, 47), qRgb(255, 100, 0));
    platform->presentCanvas(canvasView, solidImage(32, 32, {1, 2, 3, 255}), {0, 0, 1, 1});
    EXPECT_EQ(canvas.shownPicture().size(), QSize(32, 32));
    EXPECT_EQ(canvas.shownPicture().pixel(31, 31), qRgb(1, 2, 3));
}

TEST_F(QtPlatformTest, ScrollInnerSizeMayExceedTheCanvas) {
    auto& area = *qobject_cast<QScrollArea*>(&widget(canvasArea));
    platform->setScrollInnerSize(canvasArea, 1500, 1200);
    EXPECT_EQ(area.widget()->size(), QSize(1500, 1200));
    EXPECT_EQ(widget(canvasView).geometry(), QRect(0, 0, 1024, 1024));
}

TEST_F(QtPlatformTest, MenusFollowTheirSpecs) {
    QMenuBar& bar = *platform->mainWindow()->menuBar();
    QStringList titles;
    for (QAction* menu : bar.actions()) titles.append(menu->text());
    EXPECT_EQ(titles, QStringList({"File", "Edit", "View", "Canvas", "Help"}));
    const QList<QAction*> file = bar.actions().front()->menu()->actions();
    // Import Atlas..., Split Grid Sheet..., Add Folder... and Missing Files... come after Build
    // Atlas.
    ASSERT_EQ(file.size(), 18);
    EXPECT_TRUE(file[3]->isSeparator());
    EXPECT_TRUE(file[9]->isSeparator());
    EXPECT_EQ(file[12]->text(), "&Import Atlas...");
    EXPECT_EQ(file[13]->text(), "Split &Grid Sheet...");
    EXPECT_EQ(file[14]->text(), "Add &Folder...");
    EXPECT_EQ(file[15]->text(), "&Missing Files...");
    EXPECT_TRUE(file[16]->isSeparator());
    EXPECT_NE(file[6]->menu(), nullptr);  // Open Recent
    EXPECT_EQ(platform->submenu(kCommandOpenRecent), file[6]->menu());
    EXPECT_EQ(platform->menuAction(kCommandExit)->text(), "E&xit");
    EXPECT_EQ(platform->menuAction(kCommandUndo)->text(), "&Undo\tCtrl+Z");
    // The shortcut text is only shown: the keys are bound once, by addShortcut.
    EXPECT_TRUE(platform->menuAction(kCommandUndo)->shortcut().isEmpty());
    EXPECT_TRUE(platform->menuAction(kCommandCanvas1024)->isChecked());

    platform->setMenuEnabled(kCommandRedo, false);
    EXPECT_FALSE(platform->menuAction(kCommandRedo)->isEnabled());
    platform->setMenuEnabled(kCommandRedo, true);
    EXPECT_TRUE(platform->menuAction(kCommandRedo)->isEnabled());
    platform->setMenuChecked(kCommandCanvas512, true);
    EXPECT_TRUE(platform->menuAction(kCommandCanvas512)->isChecked());

    // Choosing an item reports its number; the check mark stays the program's to set.
    platform->setMenuChecked(kCommandGrid, true);
    platform->menuAction(kCommandGrid)->trigger();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::Menu);
    EXPECT_EQ(events[0].source, kCommandGrid);
    EXPECT_TRUE(platform->menuAction(kCommandGrid)->isChecked());
}

// Qt delivers drops only inside a drag it runs itself, so the event goes to the window directly.
void dropOnto(QWidget& window, QDropEvent& drop) {
    static_cast<QObject&>(window).event(&drop);
}

TEST_F(QtPlatformTest, DroppedLocalFilesArriveInOrder) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/b.png"), QUrl("https://example.invalid/c.png"),
                  QUrl::fromLocalFile("/tmp/a.png")});
    QDropEvent drop(QPointF(600, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
    dropOnto(*platform->mainWindow(), drop);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/b.png", "/tmp/a.png"}));

    QMimeData remote;
    remote.setUrls({QUrl("https://example.invalid/c.png")});
    QDropEvent ignored(QPointF(600, 300), Qt::CopyAction, &remote, Qt::LeftButton, {});
    dropOnto(*platform->mainWindow(), ignored);
    QMimeData text;
    text.setText("not a file");
    QDropEvent plain(QPointF(600, 300), Qt::CopyAction, &text, Qt::LeftButton, {});
    dropOnto(*platform->mainWindow(), plain);
    EXPECT_EQ(drops.size(), 1u);
}

TEST_F(QtPlatformTest, OpenDialogOffersTheFiltersAndReturnsEveryChosenFile) {
    QStringList chosen;
    for (int i = 0; i < 3000; ++i) chosen.append(QString("/tmp/a long folder name/%1.png").arg(i));
    platform->fileAnswers.push_back([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select Images");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(),
                  QStringList({"Image Files (*.png *.jpg)", "All Files (*)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), "Image Files (*.png *.jpg)");
        EXPECT_EQ(dialog.parentWidget(), platform->mainWindow());
        return chosen;
    });
    const std::vector<std::string> paths = platform->chooseFilesToOpen(
        "Select Images", {{"Image Files", "*.png;*.jpg"}, {"All Files", "*.*"}}, "");
    ASSERT_EQ(paths.size(), 3000u);
    EXPECT_EQ(paths.front(), "/tmp/a long folder name/0.png");
    EXPECT_EQ(paths.back(), "/tmp/a long folder name/2999.png");
    EXPECT_TRUE(platform->chooseFilesToOpen("Select Images", {}, "").empty());  // cancelled
}

TEST_F(QtPlatformTest, SaveDialogNeitherAsksNorAddsAnExtension) {
    const QString folder = QDir::tempPath();
    platform->fileAnswers.push_back([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
        EXPECT_EQ(dialog.windowTitle(), "Save Layout");
        return QStringList{"/tmp/level1"};
    });
    EXPECT_EQ(platform->chooseFileToSave("Save Layout", "", {{"Layout Files", "*.layout"}},
                                         folder.toStdString()),
              "/tmp/level1");
    platform->fileAnswers.push_back([](QFileDialog&) { return QStringList{}; });
    EXPECT_EQ(platform->chooseFileToOpen("Load Layout", "", {{"Layout Files", "*.layout"}}, ""),
              "");
}

TEST_F(QtPlatformTest, OpenDialogAcceptsANameThatDoesNotExist) {
    const QString missing = QDir::temp().filePath("vorlim-no-such-file.layout");
    ASSERT_FALSE(QFileInfo::exists(missing));
    platform->fileAnswers.push_back([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        // What the dialog does when the user types the name and presses Open; a refusal would
        // show Qt's own warning, closed here so that the test ends.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        dialog.selectFile(missing);
        static_cast<QDialog&>(dialog).accept();  // public there, and virtual
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result() == QDialog::Accepted ? dialog.selectedFiles() : QStringList{};
    });
    EXPECT_EQ(platform->chooseFileToOpen("Load Layout", "", {{"Layout Files", "*.layout"}}, ""),
              missing.toStdString());
}

TEST_F(QtPlatformTest, MessageBoxesAreOwnedModalAndShowTheirIconOrNone) {
    platform->messageAnswers.push_back([&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), platform->mainWindow());
        EXPECT_EQ(box.windowTitle(), "About");
        EXPECT_EQ(box.text(), "line one\nline two\n");
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        EXPECT_TRUE(box.iconPixmap().isNull());
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        return QMessageBox::Ok;
    });
    EXPECT_TRUE(platform->showMessage("About", "line one\r\nline two\r\n", MessageButtons::Ok,
                                      MessageIcon::None));
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        platform->messageAnswers.push_back([answer](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
            return answer;
        });
        EXPECT_EQ(platform->showMessage("Confirm", "Start a new project?", MessageButtons::YesNo,
                                        MessageIcon::Warning),
                  answer == QMessageBox::Yes);
    }
}

TEST_F(QtPlatformTest, EventsDuringAHandlerWaitUntilItReturns) {
    std::vector<std::string> log;
    platform->attach(
        [&](const Event& event) {
            log.push_back("begin " + std::to_string(event.source));
            if (event.source == addButton) {
                platform->messageAnswers.push_back([&](QMessageBox&) {
                    // The user clicks and resizes while the box is open.
                    QTest::mouseClick(&widget(layoutButton), Qt::LeftButton);
                    platform->mainWindow()->resize(1100, 700);
                    return QMessageBox::Ok;
                });
                platform->showMessage("Info", "busy", MessageButtons::Ok, MessageIcon::None);
            }
            log.push_back("end " + std::to_string(event.source));
            return true;
        },
        {});
    QTest::mouseClick(&widget(addButton), Qt::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"begin 5", "end 5", "begin 6", "end 6", "begin -1",
                                             "end -1"}));
}

TEST_F(QtPlatformTest, RunEndsWhenTheHandlerSaysSo) {
    QTimer::singleShot(0, platform->mainWindow(), [&] { platform->mainWindow()->close(); });
    handlerResult = true;
    platform->run(
        [&](const Event& event) {
            events.push_back(event);
            return event.kind != EventKind::WindowClose;
        },
        {});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, EventKind::WindowClose);
    // Nothing is delivered once the loop has ended.
    const std::size_t seen = events.size();
    QTest::mouseClick(&widget(addButton), Qt::LeftButton);
    EXPECT_EQ(events.size(), seen);
}

}  // namespace
}  // namespace vorlim::qt::testing
