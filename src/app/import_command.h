#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

// The filters of every dialog that opens images.
std::vector<FileFilter> imageFileFilters();

// The multi-selection open dialog; empty when cancelled.
std::vector<std::string> chooseImageFiles(GuiPlatform& gui);

// The Add button.
void addImages(AppContext& app);

// Adds each file that decodes, in order, then arranges once; nothing changes when none does.
// 9-patch images whose markers do not read are left out, each named with why in one message.
void addImagePaths(AppContext& app, const std::vector<std::string>& paths);

}  // namespace vorlim
