#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

// File > New: asks "Confirm" first, then empties the document.
void newLayout(AppContext& app);
// File > New Project: asks first only when the document has unsaved changes, then empties it.
void newProject(AppContext& app);
// File > Open...: asks first when the document has unsaved changes (see confirmUnsavedChanges),
// then opens a layout, or a project for a .vorlim name.
void openLayout(AppContext& app);
// Entry `index` of File > Open Recent; a file that is gone is dropped from the list.
void openRecentFile(AppContext& app, std::size_t index);

// File > Save Layout...: asks where, then writes a layout (".layout" added to any other name);
// true when written.
bool saveLayout(AppContext& app);

// File > Open Project...: like Open... but offering projects first.
void openProjectFile(AppContext& app);
// File > Save Project: to the project's own file without asking, else as Save Project As...;
// true when written.
bool saveProjectFile(AppContext& app);
// File > Save Project As...: asks where (".vorlim" added to any other name) and before replacing
// another file; true when written.
bool saveProjectFileAs(AppContext& app);

// Files named on the command line: the first layout or project is opened, image files are added.
void openStartFiles(AppContext& app, const std::vector<std::string>& paths);
// Files dropped on the window: as on the command line, after asking first (as Open... does)
// when a layout or project among them would replace unsaved changes.
void openDroppedFiles(AppContext& app, const std::vector<std::string>& paths);

}  // namespace vorlim
