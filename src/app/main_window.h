#pragma once

#include <string>
#include <vector>

#include "app/gui_platform.h"

namespace vorlim {

inline constexpr int kStartInnerWidth = 1280;
inline constexpr int kStartInnerHeight = 768;  // counted with the menu bar

std::vector<MenuSpec> mainMenuBar();

// Every control in creation order, placed for a window of w x h (h counted with the menu bar).
std::vector<ControlSpec> mainWindowControls(int w, int h, int canvasWidth, int canvasHeight);

struct ResizableGeometry {
    PixelRect sidePanel;
    PixelRect canvasArea;
    PixelRect spriteList;
    PixelRect propertyFrame;
};

// The four controls that follow the window size; negative sizes come out as 0.
ResizableGeometry resizableGeometry(int w, int h);

// Re-places the resizable controls from the window's current size.
void relayout(GuiPlatform& gui);

inline constexpr const char* kAboutTitle = "About Vorlim Spritesheet Generator (v1.2)";
std::string aboutText();
void showAbout(GuiPlatform& gui);

}  // namespace vorlim
