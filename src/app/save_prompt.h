#pragma once

#include <string>

#include "app/app_context.h"

namespace vorlim {

// True when the sprites or the atlas settings (and for a project, the canvas size) differ from
// what was last opened, saved or started with (a property typed but not yet confirmed counts).
bool hasUnsavedChanges(const AppContext& app);

// The document as it stands is what `path` now holds (empty: a new document, never saved).
void markSaved(AppContext& app, const std::string& path);

// The open document's file when it is a project; empty otherwise.
std::string projectPathOf(const AppContext& app);

// The status bar's name of the document: "level1.layout", "Untitled", with "*" while it has
// unsaved changes.
std::string documentStatusText(const std::string& path, bool modified);
// `exact` compares the sprites as they stand (for an edit not yet recorded, such as a name being
// typed); otherwise the last recorded edit is compared, which costs nothing with many sprites.
void refreshDocumentStatus(AppContext& app, bool exact = true);

// Asked before the document is closed, replaced by Open, Open Project or Open Recent: with
// unsaved changes, "Save changes to NAME?" with Save, Discard and Cancel. True when the caller
// may go on (nothing changed, or Discard, or Save wrote the project); false on Cancel or when
// the save failed or was cancelled. Save is File > Save Project.
bool confirmUnsavedChanges(AppContext& app);

}  // namespace vorlim
