#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

// Each asks first when the document has unsaved changes (see confirmUnsavedChanges).
void newLayout(AppContext& app);
void openLayout(AppContext& app);
// Entry `index` of File > Open Recent; a file that is gone is dropped from the list.
void openRecentFile(AppContext& app, std::size_t index);

// File > Save Layout...: asks where, then writes a layout, or a project for a .vorlim name; true
// when written.
bool saveLayoutAs(AppContext& app);

// Files named on the command line: the first layout or project is opened, image files are added.
void openStartFiles(AppContext& app, const std::vector<std::string>& paths);

}  // namespace vorlim
