#include "app/animation_panel.h"
#include "app/app_context.h"
#include "app/commands.h"
#include "app/sprite_panel.h"

namespace vorlim {

void AppViews::rebuildSpriteList() {
    vorlim::rebuildSpriteList(context_);
    // Frames show their sprites by name, so a change of the sprites may change them.
    showAnimations(context_);
}

void AppViews::showProperties(int index) {
    vorlim::showProperties(context_, index);
}

namespace {

// A drag repaints at every pointer move; its steps paint only what the view shows, and the
// first redraw after it completes the picture.
bool dragging(const Editor& editor) {
    const DragState& d = editor.drag;
    return d.isMoving != 0 || d.isResizing != 0 || d.isNudging != 0 ||
           d.sliceHandle != SliceHandle::None || editor.selection.movingGroup;
}

}  // namespace

void AppViews::redrawCanvas() {
    std::optional<PixelRect> visible;
    if (dragging(context_.editor)) {
        const ScrollView view = context_.gui.scrollView(canvasArea);
        visible = canvasRectOf({view.scrollX, view.scrollY, view.viewWidth, view.viewHeight},
                               context_.zoom());
    }
    context_.renderer.setVisibleArea(visible);
    const PixelRect changed = context_.renderer.render(context_.editor.doc);
    if (context_.sharp) context_.sharp->startWanted();
    const Image& picture = context_.renderer.picture();
    // The toolkit has nothing to keep yet at first, nor after the canvas changed its size.
    const bool whole =
        !presentedOnce_ || picture.width != presentedWidth_ || picture.height != presentedHeight_;
    if (!whole && changed.empty()) return;
    context_.gui.presentCanvas(canvasView, picture, whole ? boundsOf(picture) : changed);
    presentedOnce_ = true;
    presentedWidth_ = picture.width;
    presentedHeight_ = picture.height;
}

void AppViews::completeCanvas() {
    if (context_.renderer.hasDeferred() && !dragging(context_.editor)) redrawCanvas();
}

void AppViews::setDeleteEnabled(bool enabled) {
    context_.gui.setEnabled(deleteButton, enabled);
}

void AppViews::setUndoRedoEnabled(bool undoEnabled, bool redoEnabled) {
    context_.gui.setMenuEnabled(kCommandUndo, undoEnabled);
    context_.gui.setMenuEnabled(kCommandRedo, redoEnabled);
}

void AppViews::setScrollExtent(int innerWidth, int innerHeight) {
    extentWidth_ = innerWidth;
    extentHeight_ = innerHeight;
    const Zoom zoom = context_.zoom();
    context_.gui.setScrollInnerSize(canvasArea, zoomedLength(innerWidth, zoom),
                                    zoomedLength(innerHeight, zoom));
}

void AppViews::resizeCanvasView(int width, int height) {
    const Zoom zoom = context_.zoom();
    context_.gui.resizeCanvas(canvasView, zoomedLength(width, zoom), zoomedLength(height, zoom));
}

void AppViews::applyZoom() {
    context_.gui.setCanvasZoom(canvasView, context_.zoom());
    resizeCanvasView(context_.editor.doc.canvasWidth, context_.editor.doc.canvasHeight);
    setScrollExtent(extentWidth_, extentHeight_);
}

void AppViews::showSelectionBand(const PixelRect& band) {
    context_.gui.setCanvasBand(canvasView, band);
}

void AppViews::setCanvasSizeChecks(int checkedWidth) {
    constexpr std::pair<int, int> kSizes[] = {{kCommandCanvas512, 512},
                                              {kCommandCanvas1024, 1024},
                                              {kCommandCanvas2048, 2048},
                                              {kCommandCanvas4096, 4096}};
    for (const auto& [command, width] : kSizes) {
        context_.gui.setMenuChecked(command, width == checkedWidth);
    }
}

}  // namespace vorlim
