#pragma once

#include <string>

#include "app/app_context.h"

namespace vorlim {

// True when the sprites or the atlas settings (and for a project, the canvas size) differ from
// what was last opened, saved or started with (a property typed but not yet confirmed counts).
bool hasUnsavedChanges(const AppContext& app);

// The document as it stands is what `path` now holds (empty: a new document, never saved).
void markSaved(AppContext& app, const std::string& path);

// "level1.layout* - Vorlim Spritesheet Generator (v1.2)" while a file is open ("*" while it has
// unsaved changes); the plain program title for a new document.
std::string windowTitleFor(const std::string& path, bool modified);
// `exact` compares the sprites as they stand (for an edit not yet recorded, such as a name being
// typed); otherwise the last recorded edit is compared, which costs nothing with many sprites.
void refreshWindowTitle(AppContext& app, bool exact = true);

// Asked before the document is closed, replaced or emptied: with unsaved changes, "Save changes
// to NAME?" with Save, Discard and Cancel. True when the caller may go on (nothing changed, or
// Discard, or Save wrote the file); false on Cancel or when the save failed or was cancelled.
bool confirmUnsavedChanges(AppContext& app);

// Writes the layout to the open file, or asks where to when there is none; false when nothing
// was written.
bool saveDocument(AppContext& app);

}  // namespace vorlim
