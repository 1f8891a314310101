#include "document/undo.h"

#include "document/layout_text.h"

namespace vorlim {

namespace {

// Tests may fill the stacks by hand; extras are only used while they stay in step.
bool inStep(const UndoHistory& history) {
    return history.undoExtras.size() == history.undoStack.size() &&
           history.redoExtras.size() == history.redoStack.size();
}

}  // namespace

void pushUndoSnapshot(Editor& editor) {
    UndoHistory& history = editor.history;
    const bool extras = inStep(history);
    history.undoStack.push_front(serializeLayout(editor.doc.elements));
    if (history.undoStack.size() > kUndoLimit) history.undoStack.pop_back();
    history.redoStack.clear();
    if (extras) {
        history.undoExtras.push_front(editor.snapshotExtra().save());
        if (history.undoExtras.size() > kUndoLimit) history.undoExtras.pop_back();
        history.redoExtras.clear();
    }
    updateUndoRedoMenu(editor);
}

void undo(Editor& editor) {
    UndoHistory& history = editor.history;
    // The front entry is the present, so going back needs one behind it.
    if (history.undoStack.size() < 2) return;
    // The stacks move only once the rebuild went through; a cancelled one leaves all as it was.
    if (!loadLayoutText(editor, history.undoStack[1])) return;
    if (inStep(history)) {
        editor.snapshotExtra().restore(history.undoExtras[1]);
        history.redoExtras.push_front(std::move(history.undoExtras.front()));
        history.undoExtras.pop_front();
    }
    history.redoStack.push_front(std::move(history.undoStack.front()));
    history.undoStack.pop_front();
    updateUndoRedoMenu(editor);
}

void redo(Editor& editor) {
    UndoHistory& history = editor.history;
    if (history.redoStack.empty()) return;
    if (!loadLayoutText(editor, history.redoStack.front())) return;
    if (inStep(history)) {
        editor.snapshotExtra().restore(history.redoExtras.front());
        history.undoExtras.push_front(std::move(history.redoExtras.front()));
        history.redoExtras.pop_front();
    }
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
    editor.history = {};
}

}  // namespace vorlim
