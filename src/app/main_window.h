#pragma once

#include <string>
#include <vector>

#include "app/gui_platform.h"

namespace vorlim {

inline constexpr int kStartInnerWidth = 1280;
inline constexpr int kStartInnerHeight = 768;  // counted with the menu bar

// The side panel's width at start; the splitter beside it widens it up to half the window.
inline constexpr int kSidePanelWidth = 215;
inline constexpr int kMaxSidePanelWidth = 800;

// Every control in creation order, placed for a window of w x h (h counted with the menu bar).
std::vector<ControlSpec> mainWindowControls(int w, int h, int canvasWidth, int canvasHeight);

struct ResizableGeometry {
    PixelRect sidePanel;
    PixelRect canvasArea;
    PixelRect spriteList;
    PixelRect propertyFrame;
    PixelRect filterField;
    PixelRect sideSplitter;
};

// What the side panel shows beyond its described start: a wider panel, the sprite filter.
struct SideLayout {
    int width = kSidePanelWidth;
    bool filterShown = false;  // the list moves down under it
};

// The controls that follow the window size and the side panel; negative sizes come out as 0.
ResizableGeometry resizableGeometry(int w, int h, const SideLayout& side = {});

// The side panel's width for the splitter dragged to window x: at least kSidePanelWidth, at
// most half the window (and kMaxSidePanelWidth).
int sidePanelWidthAt(int splitterX, int windowWidth);

// Re-places the resizable controls from the window's current size.
void relayout(GuiPlatform& gui, const SideLayout& side);

inline constexpr const char* kAboutTitle =
    "About Vorlim Spritesheet Generator (v" VORLIM_TITLE_VERSION ")";
std::string aboutText();
void showAbout(GuiPlatform& gui);

}  // namespace vorlim
