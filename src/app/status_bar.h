#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

// "100 %", "6.25 %", "66.7 %".
std::string zoomText(Zoom zoom);
// "1024 x 1024".
std::string canvasSizeText(int width, int height);
// "x 120, y 48": the pointer in canvas pixels.
std::string pointerText(int x, int y);

// Why a file was not taken: "not found", "a folder", "not a readable image".
std::string skipReason(const std::string& path);

// "Skipped 1 file: a.png (not found)"; past kNamedSkips the rest are counted ("... and 4 more").
// Empty for no files.
inline constexpr std::size_t kNamedSkips = 3;
std::string skippedFilesMessage(const std::vector<std::string>& paths);

// View > Status Bar: shown below the window's inner area, which keeps its size; kept between
// runs, off until the user turns it on.
void toggleStatusBar(AppContext& app);
void restoreStatusBar(AppContext& app);

// The zoom and the canvas size as they stand.
void refreshStatusBar(AppContext& app);
void showStatusMessage(AppContext& app, const std::string& message);

}  // namespace vorlim
