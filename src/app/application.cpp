#include "app/application.h"

#include "app/app_context.h"
#include "app/atlas_panel.h"
#include "app/event_loop.h"
#include "app/import_command.h"
#include "app/main_window.h"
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

    gui.setMenuBar(mainMenuBar());
    gui.setMenuChecked(kCommandGrid, true);
    gui.addShortcut("Ctrl+Z", kCommandUndo);
    gui.addShortcut("Ctrl+Y", kCommandRedo);
    gui.addShortcut("Ctrl++", kCommandZoomIn);
    gui.addShortcut("Ctrl+=", kCommandZoomIn);
    gui.addShortcut("Ctrl+-", kCommandZoomOut);
    gui.addShortcut("Ctrl+0", kCommandActualSize);
    gui.addShortcut("Ctrl+9", kCommandFitCanvas);
    gui.addShortcut("Ctrl+B", kCommandBuildAtlas);

    const WindowSize size = gui.windowSize();
    for (const ControlSpec& controlSpec : mainWindowControls(
             size.innerWidth, size.innerHeightWithMenuBar, doc.canvasWidth, doc.canvasHeight)) {
        gui.createControl(controlSpec);
        // The frame is hidden before the scroll area and the canvas are made.
        if (controlSpec.id == lockAspectBox) gui.setVisible(propertyFrame, false);
    }
    for (const ControlSpec& controlSpec : atlasPanelControls()) gui.createControl(controlSpec);
    gui.setText(sidePanel, "Sprites");
    showAtlasSettings(gui, app.project.atlas);
    updateScrollExtent(app.editor);

    gui.setEnabled(deleteButton, false);
    app.views.setCanvasSizeChecks(doc.canvasWidth);
    pushUndoSnapshot(app.editor);
    app.views.redrawCanvas();
    return true;
}

bool Application::handleEvent(const Event& event) {
    return dispatchEvent(state_->app, event);
}

void Application::handleDrop(const std::vector<std::string>& paths) {
    addImagePaths(state_->app, paths);
}

Editor& Application::editor() {
    return state_->app.editor;
}

int runApplication(GuiPlatform& gui) {
    Application application(gui);
    if (!application.start()) return 0;
    gui.run([&](const Event& event) { return application.handleEvent(event); },
            [&](const std::vector<std::string>& paths) { application.handleDrop(paths); });
    return 0;
}

}  // namespace vorlim
