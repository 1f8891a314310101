#include "app/view_commands.h"

namespace vorlim {

namespace {

void updateZoomMenu(AppContext& app) {
    app.gui.setMenuEnabled(kCommandZoomIn, app.zoomStep < kZoomStepCount - 1);
    app.gui.setMenuEnabled(kCommandZoomOut, app.zoomStep > 0);
}

void zoomTo(AppContext& app, int step, int anchorX, int anchorY) {
    const ScrollView before = app.gui.scrollView(canvasArea);
    const Zoom from = app.zoom();
    const double canvasX = canvasPointAt(anchorX, before.scrollX, from);
    const double canvasY = canvasPointAt(anchorY, before.scrollY, from);

    app.zoomStep = step;
    const Zoom to = app.zoom();
    // Sizes first: the scroll range must already be the new one when the position is set.
    app.views.applyZoom();
    app.gui.setScrollPosition(canvasArea, scrollKeeping(canvasX, anchorX, to),
                              scrollKeeping(canvasY, anchorY, to));
    updateZoomMenu(app);
}

void zoomAboutViewCentre(AppContext& app, int step) {
    const ScrollView view = app.gui.scrollView(canvasArea);
    zoomTo(app, step, view.viewWidth / 2, view.viewHeight / 2);
}

}  // namespace

void zoomIn(AppContext& app) {
    zoomAboutViewCentre(app, zoomInStep(app.zoomStep));
}

void zoomOut(AppContext& app) {
    zoomAboutViewCentre(app, zoomOutStep(app.zoomStep));
}

void zoomToActualSize(AppContext& app) {
    zoomAboutViewCentre(app, kActualSizeStep);
}

void fitCanvas(AppContext& app) {
    const Document& doc = app.editor.doc;
    const ScrollView view = app.gui.scrollView(canvasArea);
    const int step = fitCanvasStep(doc.canvasWidth, doc.canvasHeight, app.views.extentWidth(),
                                   app.views.extentHeight(), view.space);
    zoomTo(app, step, 0, 0);
    app.gui.setScrollPosition(canvasArea, 0, 0);
}

void zoomAtPointer(AppContext& app, bool in, int viewX, int viewY) {
    zoomTo(app, in ? zoomInStep(app.zoomStep) : zoomOutStep(app.zoomStep), viewX, viewY);
}

}  // namespace vorlim
