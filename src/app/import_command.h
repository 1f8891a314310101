#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

// The multi-selection open dialog; empty when cancelled.
std::vector<std::string> chooseImageFiles(GuiPlatform& gui);

// The Add button.
void addImages(AppContext& app);

// Adds each file that decodes, in order, then arranges once; nothing changes when none does.
void addImagePaths(AppContext& app, const std::vector<std::string>& paths);

}  // namespace vorlim
