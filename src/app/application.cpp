#include "app/application.h"

#include "app/animation_panel.h"
#include "app/app_context.h"
#include "app/atlas_panel.h"
#include "app/commands.h"
#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/import_command.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "app/save_prompt.h"
#include "app/sheet_view.h"
#include "app/side_splitter.h"
#include "app/status_bar.h"
#include "app/view_commands.h"
#include "canvas/canvas_render.h"
#include "document/undo.h"

namespace vorlim {

struct Application::State {
    explicit State(GuiPlatform& gui) : app(gui) {}
    AppContext app;
};

Application::Application(GuiPlatform& gui) : state_(std::make_unique<State>(gui)) {}

Application::~Application() = default;

bool Application::start() {
    AppContext& app = state_->app;
    GuiPlatform& gui = app.gui;
    const Document& doc = app.editor.doc;

    if (!gui.openMainWindow(kStartInnerWidth, kStartInnerHeight, kWindowTitle)) return false;

    gui.setMenuBar(menuBarOf(commands()));
    gui.setMenuChecked(kCommandGrid, true);
    for (const KeyBinding& binding : keyBindingsOf(commands())) {
        gui.addShortcut(binding.keys, binding.command);
    }

    const WindowSize size = gui.windowSize();
    for (const ControlSpec& controlSpec : mainWindowControls(
             size.innerWidth, size.innerHeightWithMenuBar, doc.canvasWidth, doc.canvasHeight)) {
        gui.createControl(controlSpec);
        // The filter shows on request only; the frame is hidden before the scroll area and the
        // canvas are made.
        if (controlSpec.id == filterField) gui.setVisible(filterField, false);
        if (controlSpec.id == lockAspectBox) gui.setVisible(propertyFrame, false);
    }
    for (const ControlSpec& controlSpec : atlasPanelControls()) gui.createControl(controlSpec);
    for (const ControlSpec& controlSpec : animationPanelControls()) gui.createControl(controlSpec);
    for (const ControlSpec& controlSpec : sheetViewControls(
             resizableGeometry(size.innerWidth, size.innerHeightWithMenuBar, {}).canvasArea)) {
        gui.createControl(controlSpec);
    }
    gui.setVisible(sheetView, false);
    gui.setText(sidePanel, "Sprites");
    showAtlasSettings(gui, app.project.atlas);
    showAnimations(app);
    restoreSidePanelWidth(app);
    updateScrollExtent(app.editor);

    gui.setEnabled(deleteButton, false);
    app.views.setCanvasSizeChecks(doc.canvasWidth);
    pushUndoSnapshot(app.editor);
    app.views.redrawCanvas();
    restoreFullResolution(app);
    restoreStatusBar(app);
    // Off, though shown as a check item from the start.
    setSheetViewShown(app, false);
    markSaved(app, {});
    refreshRecentFilesMenu(app);
    refreshStatusBar(app);
    return true;
}

bool Application::handleEvent(const Event& event) {
    AppContext& app = state_->app;
    const bool goOn = dispatchEvent(app, event);
    app.views.completeCanvas();
    // Pointer moves change the document only through a drag, and that once, at the release.
    if (goOn && event.type != ControlEventType::MouseMove && event.kind != EventKind::Background) {
        // Only a typed property is an edit that no snapshot holds yet.
        refreshDocumentStatus(app, event.kind == EventKind::Control &&
                                       event.type == ControlEventType::Changed &&
                                       event.source != filterField);
    }
    if (goOn && event.type != ControlEventType::MouseMove) refreshDiskWatch(app);
    refreshStatusBar(app);
    if (goOn && event.type != ControlEventType::MouseMove) refreshSheetView(app);
    return goOn;
}

void Application::handleDrop(const std::vector<std::string>& paths) {
    openDroppedFiles(state_->app, paths);
    refreshDocumentStatus(state_->app);
    refreshDiskWatch(state_->app);
    refreshSheetView(state_->app);
}

void Application::openFiles(const std::vector<std::string>& paths) {
    openStartFiles(state_->app, paths);
    refreshDocumentStatus(state_->app);
    refreshDiskWatch(state_->app);
}

Editor& Application::editor() {
    return state_->app.editor;
}

int runApplication(GuiPlatform& gui, const std::vector<std::string>& files) {
    Application application(gui);
    if (!application.start()) return 0;
    application.openFiles(files);
    gui.run([&](const Event& event) { return application.handleEvent(event); },
            [&](const std::vector<std::string>& paths) { application.handleDrop(paths); });
    return 0;
}

}  // namespace vorlim
