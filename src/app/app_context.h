#pragma once

#include <memory>
#include <string>

#include "app/animation_edits.h"
#include "app/animation_panel.h"
#include "app/disk_follow.h"
#include "app/gui_platform.h"
#include "app/main_window.h"
#include "app/project_state.h"
#include "app/sheet_view.h"
#include "app/sprite_icons.h"
#include "app/sprite_panel.h"
#include "canvas/canvas_render.h"
#include "canvas/sharp_pictures.h"
#include "document/editor.h"

namespace vorlim {

struct AppContext;

// The document's views, shown through the toolkit.
class AppViews final : public EditorViews {
  public:
    explicit AppViews(AppContext& context) : context_(context) {}

    void rebuildSpriteList() override;
    void showProperties(int index) override;
    void redrawCanvas() override;
    void setDeleteEnabled(bool enabled) override;
    void setUndoRedoEnabled(bool undoEnabled, bool redoEnabled) override;
    void setScrollExtent(int innerWidth, int innerHeight) override;
    void resizeCanvasView(int width, int height) override;
    void setCanvasSizeChecks(int checkedWidth) override;
    void showSelectionBand(const PixelRect& band) override;

    // Once a drag has ended: paints what its steps left outside the view.
    void completeCanvas();

    // Re-applies the canvas size and the scroll extent at the present zoom.
    void applyZoom();
    int extentWidth() const { return extentWidth_; }
    int extentHeight() const { return extentHeight_; }

  private:
    AppContext& context_;
    // The extent as the canvas commands set it; the scroll area gets it times the zoom.
    int extentWidth_ = 0;
    int extentHeight_ = 0;
    bool presentedOnce_ = false;
    int presentedWidth_ = 0;
    int presentedHeight_ = 0;
};

// The editor's long work, run beside the toolkit's progress dialog.
class AppWork final : public LongWork {
  public:
    explicit AppWork(GuiPlatform& gui) : gui_(gui) {}
    void run(const std::string& label, const Work& work) override {
        gui_.runWithProgress(label, work);
    }

  private:
    GuiPlatform& gui_;
};

// The file the document was opened from or saved to, and the sprites as it holds them.
// The atlas settings and, for a project, the canvas size are part of what it holds. The one
// place that says which file is open; only save_prompt.cpp changes it.
class OpenFile {
  public:
    const std::string& path() const { return state_.path; }

  private:
    friend struct OpenFileAccess;
    struct State {
        std::string path;  // empty for a new document
        std::string savedText;
        std::string savedExtra;  // SnapshotExtra::save() as saved
        int savedCanvasSide = 0;
        std::string shownStatus;  // the name the status bar shows, "*" included
    };
    State state_;
};

// What the status bar shows, so that only changes reach the toolkit; only status_bar.cpp
// reaches it.
class StatusShown {
  private:
    friend struct StatusShownAccess;
    struct State {
        bool barShown = false;
        int zoomStep = -1;
        int canvasWidth = -1;
        int canvasHeight = -1;
    };
    State state_;
};

// What a project holds beside the layout text, as a part of every undo snapshot: the atlas
// settings, each sprite's pivot and borders, and the animations (project_snapshot.cpp).
class ProjectSnapshot final : public SnapshotExtra {
  public:
    explicit ProjectSnapshot(AppContext& context) : context_(context) {}
    std::string save() const override;
    void restore(const std::string& saved) override;

  private:
    AppContext& context_;
};

// Everything the application's commands work on: the toolkit, the editor state and the views.
struct AppContext {
    explicit AppContext(GuiPlatform& platform)
        : gui(platform), views(*this), work(platform), projectSnapshot(*this) {
        editor.setViews(&views);
        editor.setWork(&work);
        editor.setSnapshotExtra(&projectSnapshot);
    }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Zoom zoom() const { return kZoomSteps[zoomStep]; }

    GuiPlatform& gui;
    Editor editor;
    int zoomStep = kActualSizeStep;  // into kZoomSteps
    CanvasRenderer renderer;
    // View > Full-Resolution Sprites on: the canvas draws the sources' own pixels from here.
    std::unique_ptr<SharpPictures> sharp;
    SpriteIconCache icons;
    AppViews views;
    AppWork work;
    // The open document's file, the one place that says which it is.
    OpenFile file;
    ProjectState project;
    // The status bar's and each panel's own state, private to the file that keeps it.
    StatusShown status;
    SpritePanel spritePanel;
    AnimationPanel animationPanel;
    DiskFollow disk;
    SheetView packedSheet;
    ProjectSnapshot projectSnapshot;
};

}  // namespace vorlim
