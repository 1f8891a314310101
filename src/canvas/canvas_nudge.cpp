#include "canvas/canvas_nudge.h"

#include "base/float_conversion.h"
#include "canvas/canvas_selection.h"
#include "document/undo.h"

namespace vorlim {

void nudgeSelectedSprite(Editor& editor, int dx, int dy) {
    Document& doc = editor.doc;
    DragState& drag = editor.drag;
    const int index = doc.selectedIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= doc.elements.size()) return;
    if (drag.isMoving == 1 || drag.isResizing == 1) return;
    if (editor.selection.movingGroup || editor.selection.banding) return;
    if (moveSelectedSprites(editor, dx, dy)) {
        drag.isNudging = 1;
        return;
    }

    SpriteElement& e = doc.elements[static_cast<std::size_t>(index)];
    e.x = toFloat(double{e.x} + dx);
    e.y = toFloat(double{e.y} + dy);
    EditorViews& views = editor.views();
    if (drag.isNudging == 0) views.rebuildSpriteList();
    drag.isNudging = 1;
    views.showProperties(index);
    views.redrawCanvas();
}

void endNudge(Editor& editor) {
    if (editor.drag.isNudging == 0) return;
    editor.drag.isNudging = 0;
    pushUndoSnapshot(editor);
}

}  // namespace vorlim
