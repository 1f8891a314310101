#include "app/event_loop.h"

#include "app/animation_panel.h"
#include "app/atlas_layout.h"
#include "app/atlas_panel.h"
#include "app/commands.h"
#include "app/disk_follow.h"
#include "app/import_command.h"
#include "app/main_window.h"
#include "app/save_prompt.h"
#include "app/side_splitter.h"
#include "app/sprite_panel.h"
#include "app/sprite_selection.h"
#include "app/status_bar.h"
#include "app/view_commands.h"
#include "canvas/canvas_mouse.h"
#include "canvas/canvas_nudge.h"
#include "canvas/canvas_selection.h"
#include "document/undo.h"

namespace vorlim {

namespace {

void dispatchCanvasEvent(AppContext& app, const Event& event) {
    switch (event.type) {
        case ControlEventType::LeftButtonDown:
            endNudge(app.editor);  // an arrow key still held: its edit is complete
            onCanvasLeftButtonDown(app.editor, event.x, event.y, app.zoom(),
                                   PointerModifiers{false, event.addModifier});
            break;
        case ControlEventType::MouseMove:
            app.gui.setStatusText(StatusField::Pointer, pointerText(event.x, event.y));
            onCanvasPointerMove(app.editor, event.x, event.y,
                                PointerModifiers{event.centreModifier});
            break;
        case ControlEventType::LeftButtonUp:
            onCanvasLeftButtonUp(app.editor, event.x, event.y);
            break;
        case ControlEventType::ZoomIn:
        case ControlEventType::ZoomOut:
            zoomAtPointer(app, event.type == ControlEventType::ZoomIn, event.x, event.y);
            break;
        case ControlEventType::Nudge:
            nudgeSelectedSprite(app.editor, event.x, event.y);
            break;
        case ControlEventType::NudgeEnd:
            endNudge(app.editor);
            break;
        case ControlEventType::DeleteKey:
            endNudge(app.editor);
            deleteSelectedSprite(app);
            break;
        default:
            break;
    }
}

void dispatchControlEvent(AppContext& app, const Event& event) {
    // Only the filter does something on Escape.
    if (event.type == ControlEventType::Escape && event.source != filterField) return;
    switch (event.source) {
        case addButton:
            addImages(app);
            break;
        case layoutButton:
            arrangeLayout(app);
            break;
        case deleteButton:
            deleteSelectedSprite(app);
            break;
        case canvasView:
            dispatchCanvasEvent(app, event);
            break;
        case spriteList:
            if (event.type == ControlEventType::SelectionChanged) onSpriteListSelect(app);
            break;
        case nameField:
        case xField:
        case yField:
        case widthField:
        case heightField:
            if (event.type == ControlEventType::Changed ||
                event.type == ControlEventType::LostFocus) {
                applyFieldEdit(app, event.source, event.type);
            }
            break;
        case lockAspectBox:
            onLockAspectToggle(app);
            break;
        case pivotXField:
        case pivotYField:
        case borderLeftField:
        case borderTopField:
        case borderRightField:
        case borderBottomField:
            if (event.type == ControlEventType::LostFocus) applySliceFieldEdit(app);
            break;
        case sideSplitter:
            onSplitterEvent(app, event);
            break;
        case sheetView:
        case sheetViewBox:
            onSheetViewEvent(app, event);
            break;
        case filterField:
            if (event.type == ControlEventType::Changed) onSpriteFilterEdit(app);
            if (event.type == ControlEventType::Escape) hideSpriteFilter(app);
            break;
        default:
            if (isAnimationControl(event.source)) {
                onAnimationEvent(app, event);
            } else {
                onAtlasFieldEvent(app, event);
            }
            break;
    }
}

}  // namespace

bool dispatchEvent(AppContext& app, const Event& event) {
    switch (event.kind) {
        case EventKind::Menu:
            // Ctrl+Z while an arrow key is still held undoes the nudge, complete as it stands.
            endNudge(app.editor);
            // A message speaks of the command before; the next one ends it.
            showStatusMessage(app, "");
            return runCommand(app, event.source);
        case EventKind::Control:
            dispatchControlEvent(app, event);
            return true;
        case EventKind::WindowSize:
            if (!event.minimized) relayout(app.gui, app.spritePanel.side());
            return true;
        case EventKind::WindowClose:
            return !confirmUnsavedChanges(app);
        case EventKind::Background:
            showFinishedSharpPictures(app);
            followDisk(app);
            showFinishedSheets(app);
            return true;
        case EventKind::Other:
            return true;
    }
    return true;
}

void deleteSelectedSprite(AppContext& app) {
    Document& doc = app.editor.doc;
    if (selectedCount(doc) > 1) {
        deleteSelectedSprites(app);
        return;
    }
    const int index = doc.selectedIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= doc.elements.size()) return;
    const std::string path = doc.elements[static_cast<std::size_t>(index)].sourcePath;
    const std::string name = doc.elements[static_cast<std::size_t>(index)].name;
    doc.elements.erase(doc.elements.begin() + index);
    dropFramesOfRemovedSprites(app, {name});
    releaseCacheEntryIfUnused(doc, path);
    doc.selectedIndex = -1;

    EditorViews& views = app.editor.views();
    views.rebuildSpriteList();
    views.showProperties(-1);
    views.redrawCanvas();
    pushUndoSnapshot(app.editor);
}

void toggleGrid(AppContext& app) {
    Document& doc = app.editor.doc;
    doc.gridEnabled = doc.gridEnabled ? 0 : 1;
    app.gui.setMenuChecked(kCommandGrid, doc.gridEnabled != 0);
    app.editor.views().redrawCanvas();
}

void arrangeLayout(AppContext& app) {
    if (const auto refusal = arrangeWithSettings(app.editor, app.project.atlas)) {
        app.gui.showMessage("Error", *refusal, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    app.gui.showMessage("Info", "Layout automatically arranged.", MessageButtons::Ok,
                        MessageIcon::None);
}

}  // namespace vorlim
