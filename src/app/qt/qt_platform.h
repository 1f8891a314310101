#pragma once

#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>

#include "app/gui_platform.h"
#include "app/qt/qt_settings.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QWidget;

namespace vorlim::qt {

class GridSplitDialog;
class MainWindow;
class ShortcutFilter;

// GuiPlatform over Qt 6 Widgets. One instance per QApplication.
class QtPlatform : public GuiPlatform {
  public:
    // `settingsFile`: an INI file for the settings kept between runs; the user's own when empty.
    explicit QtPlatform(const QString& settingsFile = {});
    ~QtPlatform() override;
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    bool openMainWindow(int innerWidth, int innerHeight, const std::string& title) override;
    WindowSize windowSize() const override;
    void setStatusBarVisible(bool visible) override;
    void setMenuBar(const std::vector<MenuSpec>& menus) override;
    void setSubmenu(int command, const std::vector<MenuItemSpec>& items) override;
    void setMenuChecked(int command, bool checked) override;
    void setMenuEnabled(int command, bool enabled) override;
    void addShortcut(const std::string& keys, int command) override;

    void createControl(const ControlSpec& controlSpec) override;
    void setGeometry(int id, const PixelRect& geometry) override;
    void setEnabled(int id, bool enabled) override;
    void setVisible(int id, bool visible) override;
    void setText(int id, const std::string& text) override;
    std::string text(int id) const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void setFocus(int id) override;

    void clearRows(int id) override;
    void appendRow(int id, const std::string& text, const Image* icon, int itemData) override;
    int rowCount(int id) const override;
    int highlightedRow(int id) const override;
    void setHighlightedRow(int id, int row) override;
    int rowItemData(int id, int row) const override;
    std::vector<int> selectedRows(int id) const override;
    void setSelectedRows(int id, const std::vector<int>& rows) override;
    int smallIconSize() const override;

    void setScrollInnerSize(int id, int innerWidth, int innerHeight) override;
    void resizeCanvas(int id, int width, int height) override;
    void presentCanvas(int id, const Image& picture, const PixelRect& changed) override;
    void setCanvasZoom(int id, Zoom zoom) override;
    ScrollView scrollView(int id) const override;
    void setScrollPosition(int id, int x, int y) override;
    void setCanvasBand(int id, const PixelRect& band) override;
    void playAnimation(int id, const std::vector<std::shared_ptr<const Image>>& frames,
                       double framesPerSecond, bool loops) override;
    void setAnimationPaused(int id, bool paused) override;
    void stepAnimation(int id, int frames) override;

    std::vector<std::string> chooseFilesToOpen(const std::string& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& folder) override;
    std::string chooseFolder(const std::string& title, const std::string& folder) override;
    std::string chooseFileToOpen(const std::string& title, const std::string& initialName,
                                 const std::vector<FileFilter>& filters,
                                 const std::string& folder) override;
    std::string chooseFileToSave(const std::string& title, const std::string& initialName,
                                 const std::vector<FileFilter>& filters,
                                 const std::string& folder) override;
    bool showMessage(const std::string& title, const std::string& text, MessageButtons buttons,
                     MessageIcon icon) override;
    SaveChoice askToSaveChanges(const std::string& title, const std::string& text) override;
    std::optional<GridSplitFields> askGridSplit(
        const std::string& sheetPath, const GridSplitFields& start,
        const std::function<GridSplitPreview(const GridSplitFields&)>& preview) override;
    void setStatusText(StatusField field, const std::string& text) override;
    Settings& settings() override;
    void showPictures(const std::string& title, const std::string& text,
                      const std::vector<SheetPicture>& sheets) override;

    void showSheets(int id, const std::vector<SheetPicture>& sheets,
                    const std::string& note) override;
    void setSheetSelection(int id, const std::vector<int>& sprites) override;

    void runWithProgress(const std::string& label, const Work& work) override;
    void postBackgroundEvent() override;
    void run(const EventHandler& onEvent, const DropHandler& onDrop) override;

    // Test seams.
    // Installs the handlers without entering the loop, so a test can drive the widgets with
    // QTest and see the events as run() would deliver them.
    void attach(const EventHandler& onEvent, const DropHandler& onDrop);
    // The widget of a control (for a tab control: the QTabWidget), or null.
    QWidget* widgetFor(int id) const;
    QMainWindow* mainWindow() const;
    QAction* menuAction(int command) const;
    QMenu* submenu(int command) const;
    QString statusText(StatusField field) const;
    // How long a status message stays.
    void setStatusMessageTime(int milliseconds) { messageTimer_.setInterval(milliseconds); }

  protected:
    // Show a fully configured dialog modally and return the answer. Tests override these to
    // check the dialog and answer it without showing it.
    virtual QStringList runFileDialog(QFileDialog& dialog);
    virtual QMessageBox::StandardButton runMessageBox(QMessageBox& box);
    virtual bool runGridSplitDialog(GridSplitDialog& dialog);

  private:
    struct Control {
        ControlKind kind;
        QWidget* widget;
    };
    struct Pending {
        Event event;
        std::vector<std::string> droppedPaths;
        bool isDrop = false;
    };
    // Program-made changes raise no events, even those Qt reports synchronously (a hidden
    // frame moving the focus out of its field, a cleared list dropping its selection).
    class ProgramChange;

    void raise(const Event& event);
    void raiseControl(int id, ControlEventType type);
    void queue(Pending pending);
    void deliverPending();
    void end();
    const Control* find(int id) const;
    QWidget* containerFor(int parent) const;
    QWidget* makeWidget(const ControlSpec& controlSpec, QWidget* container);
    std::string runFileDialogFor(QFileDialog& dialog);
    void makeStatusBar();
    int statusBarHeight() const;

    std::unique_ptr<MainWindow> window_;
    ShortcutFilter* shortcuts_ = nullptr;
    std::map<int, Control> controls_;
    std::map<int, QAction*> actions_;
    std::map<int, QMenu*> submenus_;
    std::map<int, QLabel*> statusLabels_;
    QString settingsFile_;
    std::unique_ptr<QtSettings> settings_;
    EventHandler onEvent_;
    DropHandler onDrop_;
    std::deque<Pending> pending_;
    QEventLoop loop_;
    QTimer messageTimer_;
    int programChangeDepth_ = 0;
    bool delivering_ = false;
    bool ended_ = false;
};

}  // namespace vorlim::qt
