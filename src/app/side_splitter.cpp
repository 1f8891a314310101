#include "app/side_splitter.h"

#include <charconv>
#include <string>

#include "app/main_window.h"

namespace vorlim {

namespace {

constexpr const char* kWidthKey = "window/sidePanelWidth";

void applyWidth(AppContext& app, int width) {
    app.spritePanel.setSideWidth(app.gui, width);
}

}  // namespace

void onSplitterEvent(AppContext& app, const Event& event) {
    switch (event.type) {
        case ControlEventType::MouseMove:
            applyWidth(app, sidePanelWidthAt(event.x, app.gui.windowSize().innerWidth));
            break;
        case ControlEventType::LeftButtonUp:
            app.gui.settings().setValue(kWidthKey, std::to_string(app.spritePanel.side().width));
            break;
        default:
            break;
    }
}

void restoreSidePanelWidth(AppContext& app) {
    const std::optional<std::string> kept = app.gui.settings().value(kWidthKey);
    if (!kept) return;
    int width = 0;
    const char* end = kept->data() + kept->size();
    const auto [stop, error] = std::from_chars(kept->data(), end, width);
    if (error != std::errc() || stop != end) return;
    // Through the same bounds as a drag, so an edited settings file cannot hide the canvas.
    applyWidth(app, sidePanelWidthAt(width + 5, app.gui.windowSize().innerWidth));
}

}  // namespace vorlim
