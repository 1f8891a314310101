#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "app/gui_platform.h"

namespace vorlim::testing {

// A scripted toolkit: it keeps control state as a real one would, answers dialogs from queues,
// records what the program shows and delivers scripted user actions from run().
class FakePlatform final : public GuiPlatform {
  public:
    struct Row {
        std::string text;
        std::optional<Image> icon;
        int itemData = 0;
    };
    struct Control {
        ControlSpec controlSpec;
        PixelRect geometry;
        bool enabled = true;
        bool visible = true;
        std::string text;
        bool checked = false;
        std::vector<Row> rows;
        int highlighted = -1;
        std::vector<int> selectedRows;  // set when several are selected
        int scrollWidth = 0;
        int scrollHeight = 0;
    };
    struct Message {
        std::string title;
        std::string text;
        MessageButtons buttons;
        MessageIcon icon;
        std::vector<SheetPicture> pictures = {};
    };
    struct ShownSheets {
        std::vector<SheetPicture> sheets;
        std::string note;
    };
    struct Dialog {
        std::string kind;  // "open-many", "open", "save"
        std::string title;
        std::string initialName;
        std::vector<FileFilter> filters;
        std::string folder;
    };
    struct Playing {
        std::vector<std::shared_ptr<const Image>> frames;
        double framesPerSecond = 0;
        bool loops = false;
    };
    struct Presentation {
        PixelRect changed;
        int width = 0;
        int height = 0;
    };
    struct GridSplitAsked {
        std::string sheetPath;
        GridSplitFields start;
        GridSplitPreview preview;  // of the fields answered
    };
    // The user's answer to the Split Grid Sheet dialog, from the fields it starts with; none
    // cancels.
    using GridSplitAnswer = std::function<std::optional<GridSplitFields>(GridSplitFields)>;
    using Drop = std::vector<std::string>;
    using UserAction = std::variant<Event, Drop>;

    // Script
    bool failWindow = false;
    WindowSize size{1280, 768};
    int iconSide = 16;
    std::deque<bool> yesNoAnswers;  // an empty queue answers No
    std::deque<std::vector<std::string>> openManyAnswers;
    std::deque<std::string> openAnswers;
    std::deque<std::string> saveAnswers;
    std::deque<SaveChoice> saveChoices;  // an empty queue answers Cancel
    // An empty queue cancels; an answer whose preview is not usable cancels too, as OK cannot
    // be pressed.
    std::deque<GridSplitAnswer> gridSplitAnswers;
    std::deque<UserAction> userActions;
    // The canvas area's view; its scroll position follows setScrollPosition.
    ScrollView view{0, 0, 1000, 700, {1000, 700, 15}};
    // Long work: the user presses Cancel once this many steps are done (0: at once).
    std::optional<std::size_t> cancelAfterSteps;

    // Record
    bool windowOpen = false;
    int openedWidth = 0;
    int openedHeight = 0;
    std::string title;
    std::vector<MenuSpec> menus;
    std::map<int, bool> menuChecked;
    std::map<int, bool> menuEnabled;
    std::vector<std::pair<std::string, int>> shortcuts;
    std::vector<ControlSpec> created;  // labels included, in creation order
    std::map<int, Control> controls;
    std::vector<Message> messages;
    std::vector<Message> savePrompts;  // the Save, Discard, Cancel questions
    std::map<int, std::vector<MenuItemSpec>> submenus;
    std::map<StatusField, std::string> status;
    bool statusBarVisible = false;
    int focused = kNoControl;  // the control the program last gave the focus to
    PixelRect canvasBand;
    std::map<int, Playing> playing;  // what each animation preview was last given
    std::map<int, bool> previewPaused;
    std::map<int, std::vector<int>> previewSteps;  // each stepAnimation, in order
    std::atomic<int> backgroundPosts = 0;
    std::map<int, ShownSheets> sheetsShown;  // what each sheet view was last given
    std::map<int, std::vector<int>> sheetSelection;
    MemorySettings storedSettings;
    std::vector<Dialog> dialogs;
    std::vector<GridSplitAsked> gridSplits;
    std::vector<Presentation> presentations;
    std::optional<Image> shownPicture;
    Zoom canvasZoom;
    std::vector<std::string> calls;           // every program change, in order: "setText 9 12"
    std::vector<std::string> progressLabels;  // one per long work, in order
    std::vector<std::size_t> progressSteps;   // the steps each one made
    bool runReturned = false;
    std::size_t actionsDelivered = 0;

    // The user's side: changes as the toolkit makes them, then the event it would raise.
    Event userTypes(int field, const std::string& text);
    Event userLeaves(int field);
    Event userHighlights(int row);
    // Ctrl+click and Shift+click in the list: exactly `rows` selected, the last one current.
    Event userSelectsRows(const std::vector<int>& rows);
    Event userToggles(int checkBox);
    static Event click(int button);
    static Event menu(int command);
    static Event control(int id, ControlEventType type);

    Control& at(int id);

    // GuiPlatform
    bool openMainWindow(int innerWidth, int innerHeight, const std::string& windowTitle) override;
    WindowSize windowSize() const override { return size; }
    void setStatusBarVisible(bool visible) override { statusBarVisible = visible; }
    void setMenuBar(const std::vector<MenuSpec>& menuBar) override;
    void setSubmenu(int command, const std::vector<MenuItemSpec>& items) override {
        submenus[command] = items;
    }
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
    void setFocus(int id) override { focused = id; }
    void clearRows(int id) override;
    void appendRow(int id, const std::string& text, const Image* icon, int itemData) override;
    int rowCount(int id) const override;
    int highlightedRow(int id) const override;
    void setHighlightedRow(int id, int row) override;
    int rowItemData(int id, int row) const override;
    std::vector<int> selectedRows(int id) const override;
    void setSelectedRows(int id, const std::vector<int>& rows) override;
    void setCanvasBand(int, const PixelRect& band) override { canvasBand = band; }
    void playAnimation(int id, const std::vector<std::shared_ptr<const Image>>& frames,
                       double framesPerSecond, bool loops) override {
        playing[id] = {frames, framesPerSecond, loops};
    }
    void setAnimationPaused(int id, bool paused) override { previewPaused[id] = paused; }
    void stepAnimation(int id, int frames) override { previewSteps[id].push_back(frames); }
    int smallIconSize() const override { return iconSide; }
    void setScrollInnerSize(int id, int innerWidth, int innerHeight) override;
    void resizeCanvas(int id, int width, int height) override;
    void presentCanvas(int id, const Image& picture, const PixelRect& changed) override;
    void setCanvasZoom(int id, Zoom zoom) override;
    ScrollView scrollView(int id) const override;
    void setScrollPosition(int id, int x, int y) override;
    std::vector<std::string> chooseFilesToOpen(const std::string& dialogTitle,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& folder) override;
    std::string chooseFolder(const std::string& dialogTitle, const std::string& folder) override;
    std::string chooseFileToOpen(const std::string& dialogTitle, const std::string& initialName,
                                 const std::vector<FileFilter>& filters,
                                 const std::string& folder) override;
    std::string chooseFileToSave(const std::string& dialogTitle, const std::string& initialName,
                                 const std::vector<FileFilter>& filters,
                                 const std::string& folder) override;
    void showPictures(const std::string& messageTitle, const std::string& messageText,
                      const std::vector<SheetPicture>& pictures) override;
    void showSheets(int id, const std::vector<SheetPicture>& sheets,
                    const std::string& note) override {
        record("showSheets " + std::to_string(id));
        sheetsShown[id] = {sheets, note};
    }
    void setSheetSelection(int id, const std::vector<int>& sprites) override {
        sheetSelection[id] = sprites;
    }
    bool showMessage(const std::string& messageTitle, const std::string& messageText,
                     MessageButtons buttons, MessageIcon icon) override;
    SaveChoice askToSaveChanges(const std::string& promptTitle,
                                const std::string& promptText) override;
    std::optional<GridSplitFields> askGridSplit(
        const std::string& sheetPath, const GridSplitFields& start,
        const std::function<GridSplitPreview(const GridSplitFields&)>& preview) override;
    void setStatusText(StatusField field, const std::string& statusText) override {
        status[field] = statusText;
    }
    Settings& settings() override { return storedSettings; }
    void postBackgroundEvent() override { ++backgroundPosts; }
    void runWithProgress(const std::string& label, const Work& work) override;
    void run(const EventHandler& onEvent, const DropHandler& onDrop) override;

  private:
    const Control* find(int id) const;
    void record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace vorlim::testing
