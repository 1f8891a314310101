#include "app/view_commands.h"

#include <algorithm>
#include <cmath>

#include "app/commands.h"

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

namespace {
constexpr const char* kFullResolutionKey = "view/fullResolution";
}  // namespace

void setFullResolution(AppContext& app, bool on) {
    if (on != (app.sharp != nullptr)) {
        if (on) {
            SharpPictures::Options options;
            GuiPlatform* gui = &app.gui;
            options.onReady = [gui] { gui->postBackgroundEvent(); };
            app.sharp = std::make_unique<SharpPictures>(std::move(options));
            app.renderer.setSharpPictures(app.sharp.get());
        } else {
            app.renderer.setSharpPictures(nullptr);
            app.sharp.reset();
        }
        app.gui.settings().setValue(kFullResolutionKey, on ? "1" : "0");
        app.views.redrawCanvas();
    }
    app.gui.setMenuChecked(kCommandFullResolution, on);
}

void restoreFullResolution(AppContext& app) {
    // Either way the item shows as a check item from the start.
    setFullResolution(app, app.gui.settings().value(kFullResolutionKey) == "1");
}

void showFinishedSharpPictures(AppContext& app) {
    if (app.sharp && app.sharp->collectFinished()) app.views.redrawCanvas();
}

void scrollToSprite(AppContext& app, int index) {
    const Document& doc = app.editor.doc;
    if (index < 0 || static_cast<std::size_t>(index) >= doc.elements.size()) return;
    const SpriteElement& e = doc.elements[static_cast<std::size_t>(index)];
    const Zoom zoom = app.zoom();
    const double scale = static_cast<double>(zoom.numerator) / zoom.denominator;
    const double left = e.x * scale, top = e.y * scale;
    const double right = (double{e.x} + e.width) * scale, bottom = (double{e.y} + e.height) * scale;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        return;
    }
    const ScrollView view = app.gui.scrollView(canvasArea);
    if (left >= view.scrollX && right <= view.scrollX + view.viewWidth && top >= view.scrollY &&
        bottom <= view.scrollY + view.viewHeight) {
        return;
    }
    const auto centred = [](double low, double high, int length) {
        const double at = (low + high) / 2 - length / 2.0;
        return static_cast<int>(std::clamp(at, -1e9, 1e9));
    };
    app.gui.setScrollPosition(canvasArea, centred(left, right, view.viewWidth),
                              centred(top, bottom, view.viewHeight));
}

void toggleMissingMarks(AppContext& app) {
    Document& doc = app.editor.doc;
    doc.markMissing = doc.markMissing ? 0 : 1;
    app.gui.setMenuChecked(kCommandMarkMissing, doc.markMissing != 0);
    app.editor.views().redrawCanvas();
}

}  // namespace vorlim
