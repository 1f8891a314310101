#pragma once

#include "document/editor.h"

namespace vorlim {

void pushUndoSnapshot(Editor& editor);
void undo(Editor& editor);
void redo(Editor& editor);
void updateUndoRedoMenu(Editor& editor);
// Empties both stacks (New and Open do this before their snapshot).
void clearUndoHistory(Editor& editor);

}  // namespace vorlim
