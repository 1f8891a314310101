#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/grid_split_fields.h"
#include "app/settings.h"
#include "base/long_work.h"
#include "canvas/canvas_view.h"
#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {

// Control numbers: events carry them as their source.
enum ControlId : int {
    kNoControl = -1,  // labels and the main window itself
    sidePanel = 0,
    canvasArea = 1,
    canvasView = 2,
    spriteList = 3,
    deleteButton = 4,
    addButton = 5,
    layoutButton = 6,
    propertyFrame = 7,
    nameField = 8,
    xField = 9,
    yField = 10,
    widthField = 11,
    heightField = 12,
    lockAspectBox = 13,
    filterField = 14,   // above the sprite list while shown: lists only the sprites whose name
                        // holds its text
    sideSplitter = 15,  // the handle between the side panel and the canvas area
    // The selected sprite's pivot (fractions of its size) and 9-slice borders (its pixels).
    pivotXField = 16,
    pivotYField = 17,
    borderLeftField = 18,
    borderTopField = 19,
    borderRightField = 20,
    borderBottomField = 21,
    // View > Packed Sheet: the sheets shown in place of `canvasArea`, and its toggle on the
    // Atlas tab.
    sheetView = 40,
    sheetViewBox = 41,
};

struct MenuItemSpec {
    int command = 0;   // 0 for a separator
    std::string text;  // "&" marks the access key; "\t" precedes the shortcut text
    bool checked = false;
    bool submenu = false;  // its items are set with setSubmenu
};

struct MenuSpec {
    std::string title;
    std::vector<MenuItemSpec> items;
};

enum class ControlKind {
    TabControl,  // one tab with an empty caption; its page is the parent of its children
    PushButton,
    RowList,          // icon + text rows with integer item data; highlight stays visible unfocused
    TextField,        // one line, keeps its selection visible when unfocused
    Label,            // right-aligned, no border, never changes
    FramedContainer,  // raised frame
    CheckBox,
    ScrollArea,  // both scroll bars, sunken border, scroll step 16
    Canvas,      // shows the picture at its zoom (1:1 at first), captures the pointer while
                 // the left button is down
    Splitter,    // a handle dragged sideways: LeftButtonDown, MouseMove and LeftButtonUp with x
                 // the pointer's x in the main window
    TabPage,     // one more tab of the tab control `parent`, captioned `text`; the parent of its
                 // children (setText on the tab control captions its first tab). It scrolls
                 // when its visible controls reach past the tab's height or width.
    ChoiceBox,   // a drop-down of the lines of `text`; text() and setText() are the chosen line,
                 // and the user's choice raises SelectionChanged
    AnimationPreview,  // plays the pictures given by playAnimation, each fitted and centred
    Section,    // a heading `text` with an arrow that folds what it heads: a click toggles it and
                // raises Click; isChecked() is true while folded (open at first)
    SheetView,  // a tab per sheet given by showSheets, each zoomed and panned as the canvas is,
                // its frames outlined unless the view's own box is unticked; a click on a frame
                // raises SelectionChanged with x its sprite
};

struct ControlSpec {
    int id = kNoControl;
    ControlKind kind = ControlKind::Label;
    int parent = kNoControl;  // kNoControl: the main window
    PixelRect geometry;       // relative to the parent's inner area (a tab control: its page)
    std::string text;
    bool digitsOnly = false;  // text fields: typed characters other than 0-9 are refused
};

// Background: work on another thread has results to take (see postBackgroundEvent).
enum class EventKind { Control, Menu, WindowSize, WindowClose, Background, Other };

enum class ControlEventType {
    None,
    Click,
    SelectionChanged,
    Changed,
    LostFocus,
    MouseMove,
    LeftButtonDown,
    LeftButtonUp,
    ZoomIn,  // Ctrl+wheel or a pinch; x and y: the pointer in the canvas area's view
    ZoomOut,
    Nudge,      // an arrow key on the canvas; x and y: the step in canvas pixels
    NudgeEnd,   // that key released, or the canvas lost the focus while it was held
    DeleteKey,  // Delete pressed on the canvas
    Escape,     // Escape pressed in a text field
    Enter,      // Enter (or Return) pressed in a text field
    Other,      // right button, plain wheel, double-click reports, ...
};

struct Event {
    EventKind kind = EventKind::Other;
    int source = kNoControl;  // control number or menu command number
    ControlEventType type = ControlEventType::None;
    int x = 0;  // canvas mouse events: pointer position in canvas pixels (others: their type's)
    int y = 0;
    bool centreModifier = false;  // canvas events: the centre-anchored resize key is held
    bool addModifier = false;     // canvas presses: Ctrl is held (adds to the selection)
    bool minimized = false;       // WindowSize: the window was minimised
};

// Image files dropped onto the main window arrive through their own handler, not as an Event.
using EventHandler = std::function<bool(const Event&)>;  // false ends the loop
using DropHandler = std::function<void(const std::vector<std::string>& paths)>;

struct FileFilter {
    std::string text;      // "Image Files"
    std::string patterns;  // "*.png;*.jpg"
};

enum class MessageButtons { Ok, YesNo };
enum class SaveChoice { Save, Discard, Cancel };
enum class MessageIcon { None, Warning };

// Where a scroll area stands: its scroll position and its view (the visible part, the room it
// has with no scroll bar shown, and what a scroll bar takes from that room).
struct ScrollView {
    int scrollX = 0;
    int scrollY = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    ViewSpace space;
};

// The parts of the status bar under the window. A Message clears itself after a few seconds.
enum class StatusField { Message, Document, Pointer, CanvasSize, Zoom };

// One sheet as a sheet view shows it.
struct SheetPicture {
    std::shared_ptr<const Image> picture;
    std::vector<PixelRect> frames;  // in the sheet's pixels
    std::vector<int> sprites;       // each frame's sprite in the document, -1 for none
    std::string caption;            // the tab's
    std::string figure;             // shown under the tabs: its size, frames and fill
};

struct WindowSize {
    int innerWidth = 0;
    int innerHeightWithMenuBar = 0;
};

// Everything the program needs of the desktop toolkit. Changes the program makes through it
// raise no events; only user actions do. Dialogs and message boxes are modal and owned by the
// main window.
class GuiPlatform {
  public:
    virtual ~GuiPlatform() = default;

    // Window: inner area innerWidth x innerHeight counting the menu bar, centred, sizeable,
    // with the application icon. False when it cannot be created.
    virtual bool openMainWindow(int innerWidth, int innerHeight, const std::string& title) = 0;
    // The inner area without the status bar, which the window adds below it.
    virtual WindowSize windowSize() const = 0;
    // Shown, the status bar is added below the inner area, which keeps its size; hidden at
    // first.
    virtual void setStatusBarVisible(bool visible) = 0;
    virtual void setMenuBar(const std::vector<MenuSpec>& menus) = 0;
    // Replaces the items of the submenu that menu item `command` opens.
    virtual void setSubmenu(int command, const std::vector<MenuItemSpec>& items) = 0;
    virtual void setMenuChecked(int command, bool checked) = 0;
    virtual void setMenuEnabled(int command, bool enabled) = 0;
    // Matched before the focused control sees the keys ("Ctrl+Z").
    virtual void addShortcut(const std::string& keys, int command) = 0;

    // Controls
    virtual void createControl(const ControlSpec& controlSpec) = 0;
    virtual void setGeometry(int id, const PixelRect& geometry) = 0;
    virtual void setEnabled(int id, bool enabled) = 0;
    virtual void setVisible(int id, bool visible) = 0;
    virtual void setText(int id, const std::string& text) = 0;
    virtual std::string text(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;
    virtual void setFocus(int id) = 0;

    // Row list. `icon` is null for a row without icon; it is copied.
    virtual void clearRows(int id) = 0;
    virtual void appendRow(int id, const std::string& text, const Image* icon, int itemData) = 0;
    virtual int rowCount(int id) const = 0;
    virtual int highlightedRow(int id) const = 0;  // -1 for none
    virtual void setHighlightedRow(int id, int row) = 0;
    // Every selected row, in row order: Ctrl+click and Shift+click select several.
    virtual std::vector<int> selectedRows(int id) const = 0;
    // Selects exactly `rows`; the first of them becomes the current row and is scrolled to.
    virtual void setSelectedRows(int id, const std::vector<int>& rows) = 0;
    virtual int rowItemData(int id, int row) const = 0;
    virtual int smallIconSize() const = 0;

    // Scroll area and canvas
    virtual void setScrollInnerSize(int id, int innerWidth, int innerHeight) = 0;
    virtual void resizeCanvas(int id, int width, int height) = 0;
    // Shows `picture` on the canvas; only `changed` differs from what was shown before.
    virtual void presentCanvas(int id, const Image& picture, const PixelRect& changed) = 0;
    // The canvas shows its picture at `zoom` and reports pointer positions in canvas pixels;
    // its size and the scroll area's inner size stay as set.
    virtual void setCanvasZoom(int id, Zoom zoom) = 0;
    virtual ScrollView scrollView(int id) const = 0;
    // Clamped to the scroll range.
    virtual void setScrollPosition(int id, int x, int y) = 0;
    // A dashed rubber band over the canvas picture, in canvas pixels; an empty one hides it.
    virtual void setCanvasBand(int id, const PixelRect& band) = 0;

    // The animation preview shows `frames` one after another at `framesPerSecond`, again from
    // the first after the last when `loops`, else stopping on the last; a null frame shows
    // nothing for its time, no frames show nothing at all.
    virtual void playAnimation(int id, const std::vector<std::shared_ptr<const Image>>& frames,
                               double framesPerSecond, bool loops) = 0;
    // Holds the preview on the frame it shows, or plays on from there (from the first frame when
    // a preview that does not loop has stopped on its last). The preview shows the frame's
    // number and the rate.
    virtual void setAnimationPaused(int id, bool paused) = 0;
    // Holds the preview on the frame `frames` after the one shown (before it when negative),
    // going round past either end.
    virtual void stepAnimation(int id, int frames) = 0;

    // Dialogs. Empty results on cancel. `folder` is where the dialog starts (empty: the
    // toolkit's choice).
    virtual std::vector<std::string> chooseFilesToOpen(const std::string& title,
                                                       const std::vector<FileFilter>& filters,
                                                       const std::string& folder) = 0;
    virtual std::string chooseFileToOpen(const std::string& title, const std::string& initialName,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& folder) = 0;
    virtual std::string chooseFileToSave(const std::string& title, const std::string& initialName,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& folder) = 0;
    // A folder that exists.
    virtual std::string chooseFolder(const std::string& title, const std::string& folder) = 0;
    // True for Yes (and for OK).
    virtual bool showMessage(const std::string& title, const std::string& text,
                             MessageButtons buttons, MessageIcon icon) = 0;
    // A warning with Save, Discard and Cancel; Escape and closing the box cancel.
    virtual SaveChoice askToSaveChanges(const std::string& title, const std::string& text) = 0;

    virtual void setStatusText(StatusField field, const std::string& text) = 0;
    // Kept between runs.
    virtual Settings& settings() = 0;
    // An OK box with the text over the sheets, shown as a SheetView shows them.
    virtual void showPictures(const std::string& title, const std::string& text,
                              const std::vector<SheetPicture>& sheets) = 0;
    // What a SheetView control shows: the sheets in tabs, `note` above them (why there are
    // none, or that newer ones are being made).
    virtual void showSheets(int id, const std::vector<SheetPicture>& sheets,
                            const std::string& note) = 0;
    // The frames of these sprites stand out in a SheetView, in the sheets shown now and later.
    virtual void setSheetSelection(int id, const std::vector<int>& sprites) = 0;

    // The Split Grid Sheet dialog over the sheet at `sheetPath`, its fields first holding
    // `start`. It shows `preview` of the fields as they are, at first and after each change, and
    // takes OK only while that preview is usable. The fields as accepted; none on cancel.
    virtual std::optional<GridSplitFields> askGridSplit(
        const std::string& sheetPath, const GridSplitFields& start,
        const std::function<GridSplitPreview(const GridSplitFields&)>& preview) = 0;

    // Calls `work` on another thread and returns when it has ended. Meanwhile the window keeps
    // repainting and takes no input; once the work has run for about half a second, a modal
    // progress dialog shows `label`, the steps done and a Cancel button, which requests the
    // work's cancel.
    virtual void runWithProgress(const std::string& label, const Work& work) = 0;

    // From any thread: a Background event is delivered, like any event, between handlers.
    virtual void postBackgroundEvent() = 0;

    // Delivers events one at a time until `onEvent` returns false; events that arrive while a
    // handler runs (inside a modal dialog, say) wait until it has returned.
    virtual void run(const EventHandler& onEvent, const DropHandler& onDrop) = 0;
};

}  // namespace vorlim
