#include "document/undo.h"

#include "document/layout_text.h"

namespace vorlim {

void pushUndoSnapshot(Editor& editor) {
    UndoHistory& history = editor.history;
    history.undoStack.push_front(serializeLayout(editor.doc.elements));
    if (history.undoStack.size() > kUndoLimit) history.undoStack.pop_back();
    history.redoStack.clear();
    updateUndoRedoMenu(editor);
}

void undo(Editor& editor) {
    UndoHistory& history = editor.history;
    // The front entry is the present, so going back needs one behind it.
    if (history.undoStack.size() < 2) return;
    // The stacks move only once the rebuild went through; a cancelled one leaves all as it was.
    if (!loadLayoutText(editor, history.undoStack[1])) return;
    history.redoStack.push_front(std::move(history.undoStack.front()));
    history.undoStack.pop_front();
    updateUndoRedoMenu(editor);
}

void redo(Editor& editor) {
    UndoHistory& history = editor.history;
    if (history.redoStack.empty()) return;
    if (!loadLayoutText(editor, history.redoStack.front())) return;
    // No limit here: the undo stack only grows back to what it held before the undos.
    history.undoStack.push_front(std::move(history.redoStack.front()));
    history.redoStack.pop_front();
    updateUndoRedoMenu(editor);
}

void updateUndoRedoMenu(Editor& editor) {
    const UndoHistory& history = editor.history;
    editor.views().setUndoRedoEnabled(history.undoStack.size() >= 2, !history.redoStack.empty());
}

void clearUndoHistory(Editor& editor) {
    editor.history.undoStack.clear();
    editor.history.redoStack.clear();
}

}  // namespace vorlim
