#include "app/status_bar.h"

#include "app/commands.h"
#include "base/path_text.h"
#include "io/file_read.h"

namespace vorlim {

struct StatusShownAccess {
    static StatusShown::State& of(AppContext& app) { return app.status.state_; }
};

namespace {

auto& shownState(AppContext& app) {
    return StatusShownAccess::of(app);
}

constexpr const char* kStatusBarKey = "view/statusBar";

void showStatusBar(AppContext& app, bool on) {
    shownState(app).barShown = on;
    app.gui.setStatusBarVisible(on);
    app.gui.setMenuChecked(kCommandStatusBar, on);
}

}  // namespace

void toggleStatusBar(AppContext& app) {
    showStatusBar(app, !shownState(app).barShown);
    app.gui.settings().setValue(kStatusBarKey, shownState(app).barShown ? "1" : "0");
}

void restoreStatusBar(AppContext& app) {
    showStatusBar(app, app.gui.settings().value(kStatusBarKey) == "1");
}

std::string zoomText(Zoom zoom) {
    const long long num = zoom.numerator, den = zoom.denominator;
    std::string text;
    if ((10000 * num) % den == 0) {
        const long long hundredths = 10000 * num / den;
        text = std::to_string(hundredths / 100);
        const long long rest = hundredths % 100;
        if (rest != 0) {
            text += '.';
            text += static_cast<char>('0' + rest / 10);
            if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
        }
    } else {
        // Thirds: one decimal, rounded.
        const long long tenths = (2000 * num + den) / (2 * den);
        text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    return text + " %";
}

std::string canvasSizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string pointerText(int x, int y) {
    return "x " + std::to_string(x) + ", y " + std::to_string(y);
}

std::string skipReason(const std::string& path) {
    switch (pathKind(path)) {
        case PathKind::Missing:
            return "not found";
        case PathKind::Directory:
            return "a folder";
        case PathKind::RegularFile:
        case PathKind::Other:
            break;
    }
    return "not a readable image";
}

std::string skippedFilesMessage(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    std::string text =
        "Skipped " + std::to_string(paths.size()) + (paths.size() == 1 ? " file: " : " files: ");
    for (std::size_t i = 0; i < paths.size() && i < kNamedSkips; ++i) {
        if (i > 0) text += ", ";
        text += std::string(fileNameOf(paths[i])) + " (" + skipReason(paths[i]) + ")";
    }
    if (paths.size() > kNamedSkips) {
        text += " and " + std::to_string(paths.size() - kNamedSkips) + " more";
    }
    return text;
}

void refreshStatusBar(AppContext& app) {
    const Document& doc = app.editor.doc;
    auto& shown = shownState(app);
    if (shown.zoomStep != app.zoomStep) {
        app.gui.setStatusText(StatusField::Zoom, zoomText(app.zoom()));
        shown.zoomStep = app.zoomStep;
    }
    if (shown.canvasWidth != doc.canvasWidth || shown.canvasHeight != doc.canvasHeight) {
        app.gui.setStatusText(StatusField::CanvasSize,
                              canvasSizeText(doc.canvasWidth, doc.canvasHeight));
        shown.canvasWidth = doc.canvasWidth;
        shown.canvasHeight = doc.canvasHeight;
    }
}

void showStatusMessage(AppContext& app, const std::string& message) {
    app.gui.setStatusText(StatusField::Message, message);
}

}  // namespace vorlim
